#pragma once

namespace tarvo {

// How the C library's allocator is set for this program. Set before any thread starts.
//
// While the first screen is made, every picture is kept in the heap and what is freed is reused: a
// page of memory taken fresh from the system costs far more than reusing one (each is faulted in),
// and the start makes and drops many large pictures. Once the program has settled, pictures of a
// quarter mebibyte and more are mapped and given back on their own, and freed memory at the top of
// the heap goes back to the system early, so what was freed is not kept on top of what is in use
// (the high-water mark of a tour of every module at ratio 2 falls from about 160 to about 130 MiB).
// One arena serves every thread: what one thread frees, another reuses.
void useStartAllocatorSettings();
void useSteadyAllocatorSettings(); // and gives back what the start left free
// Faults in the heap the first screen will use, from another thread, in one call (cheaper per page
// than a fault each), and leaves it free in the heap for the GUI thread.
void prepareHeapForTheStart();
// Calls useSteadyAllocatorSettings a moment after the first frame is out, when the first screen is complete.
void settleAllocatorAfterTheStart();

} // namespace tarvo
