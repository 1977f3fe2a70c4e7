// printf-style formatting into a std::string of the size the text needs.
#ifndef VEXA_RUNTIME_TEXTFORMAT_H
#define VEXA_RUNTIME_TEXTFORMAT_H

#include <string>

namespace vexa {

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vexa

#endif
