// Every global allocation of the program that links heap_count.cpp, counted:
// how many while counting is on, and the bytes held now and at most.
#pragma once

#include <cstddef>

namespace heap_count {

extern bool counting;  // allocations are counted while it is true
extern long allocations;
// Bytes the program holds now, and the most it held since ResetPeak.
std::size_t Live();
std::size_t Peak();
void ResetPeak();

}  // namespace heap_count
