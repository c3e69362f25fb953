#pragma once

#include <functional>

// Runs `work` on a thread of its own without the two capabilities that bypass permission bits,
// so that it meets files as an ordinary user would, even when the tests run as root: a thread's
// capabilities are its own. False when they could not be dropped; `work` has run all the same.
bool RunAsOrdinaryUser(const std::function<void()>& work);
