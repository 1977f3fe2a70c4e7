// Defines one global integer with external linkage, zero at program start.
int gpusim_placeholder;
