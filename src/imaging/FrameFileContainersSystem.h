#pragma once

// What the frame containers (FrameFileContainers.cpp) need of the system, in
// FrameFileContainersPosix.cpp and FrameFileContainersWindows.cpp: a file's stamp (StampOf, in
// FrameFileContainers.h) and each thread's own hold of the containers it opened last.

#include <array>
#include <memory>

namespace spriteloom::imaging {

class FrameContainer;

// The containers a thread opened last, the latest first.
using HeldContainers = std::array<std::shared_ptr<const FrameContainer>, 2>;

// The calling thread's hold, made on first use and given up, with what it holds, when the
// thread ends. (On Windows not a thread_local object: MinGW runs the destructors of those after
// the thread's own storage is freed, which corrupts the heap once they release shared
// objects.)
HeldContainers& ThreadHeldContainers();

}  // namespace spriteloom::imaging
