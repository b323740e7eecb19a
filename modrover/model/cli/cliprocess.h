#pragma once
// A command-line run reads one file, prints and exits: its heap and the end of its model.

#include <cstddef>
#include <memory>

class KelModelDoc;

// Grows the heap once by `bytes` and asks the kernel to back that stretch with 2 MB pages where
// it offers them (transparent huge pages on request), so that building a model of a hundred
// thousand bodies costs a few dozen page faults instead of ten thousand; the memory is only taken
// as it is touched. Linux with the GNU C library only; elsewhere, or when the heap cannot grow in
// one piece, nothing changes.
void KelReserveLargeHeap(std::size_t bytes);

// Keeps the document to the end of the process, which then need not take a hundred thousand
// bodies apart one by one; it stays reachable (leak checkers agree).
void KelKeepUntilExit(std::unique_ptr<KelModelDoc> doc);
