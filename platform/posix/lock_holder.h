// Who holds a lock, in the kernel's own word: its list of the locks held (/proc/locks), not
// what a lock file says, which anyone who may write it can make up.
#pragma once

#include <sys/types.h>

namespace telvora {

// The process holding a flock lock on the file open as `fd`; 0 where none is listed (a
// process of another PID namespace, say) or the list cannot be read.
pid_t FlockHolderOf(int fd);

}  // namespace telvora
