// Running the removal on a worker thread while the splash window's thread
// keeps handling its messages: the window repaints, answers the system at
// once and is never marked "Not Responding", however long a service takes to
// stop or a file to let go.
#pragma once

#include <functional>


// Runs aWork on a new thread and handles this thread's window messages until
// it ends; what the work reports reaches the window as its messages
// (StepProgress.h). A failure of the work is raised again here, after the
// thread has ended.
void RunWhileHandlingMessages(const std::function<void()>& aWork);
