#!/usr/bin/perl
# Makes Doxygen's man pages (every *.3 file in the folder given) read as written, editing
# them in place:
# - troff takes a line that starts with an apostrophe as a control line and drops it, so
#   such a line (an option letter in quotes, a status text; Doxygen writes double quotes
#   as apostrophes) gets the zero-width \& before it. A leading dot needs nothing: Doxygen
#   writes every dot of the text as \&. already.
# - In code blocks (.nf to .fi) Doxygen copies a backslash as it stands, so the \n of a C
#   string would be read as an escape; there a backslash that does not start one of the
#   escapes Doxygen writes itself becomes \e, a printed backslash.
use strict;
use warnings;

my $dir = shift @ARGV or die "usage: fix-man-pages.pl <man3 folder>\n";
opendir(my $folder, $dir) or die "$dir: $!\n";
my @pages = grep { /\.3$/ } readdir $folder;
closedir $folder;
for my $page (@pages) {
    my $path = "$dir/$page";
    open(my $in, '<', $path) or die "$path: $!\n";
    my @lines = <$in>;
    close $in;
    my $code = 0;
    for (@lines) {
        if (/^\.nf\b/) { $code = 1; next; }
        if (/^\.fi\b/) { $code = 0; next; }
        s/^'/\\&'/;
        # escapes taken pairwise, so that an escaped backslash stays one
        s/\\(.)/index('&f(\\e-', $1) >= 0 ? "\\$1" : "\\e$1"/ge if $code;
    }
    open(my $out, '>', $path) or die "$path: $!\n";
    print $out @lines;
    close $out or die "$path: $!\n";
}
