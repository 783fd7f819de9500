#pragma once
// Memory that a large piece of work has freed goes back to the system: the allocator keeps
// freed memory for later use, and the program's resident size would stay at its peak.
namespace platform {

void GiveBackFreedMemory();

} // namespace platform
