#pragma once

#include <QString>

#include <sys/types.h>

// The file a thread of this process is waiting on, read from the kernel's
// account of the system call it is in (/proc/self/task/<tid>/syscall): the
// name an open was given, or the file behind the descriptor a read or a map
// was given. Empty when the thread is in no such call, is running, or has
// gone. Its memory is read through the kernel, so a name the thread lets go
// of meanwhile reads as nothing, never as a fault.
namespace WaitingFile {

QString of(pid_t tid);

} // namespace WaitingFile
