#include "platform/LockDeadline.h"

#include <algorithm>

namespace {

thread_local const LockDeadline *t_innermost = nullptr;

} // namespace

LockDeadline::LockDeadline(std::chrono::milliseconds budget)
    : at_(Clock::now() + budget), outer_(t_innermost)
{
    if (outer_)
        at_ = std::min(at_, outer_->at_);
    t_innermost = this;
}

LockDeadline::~LockDeadline()
{
    t_innermost = outer_;
}

LockDeadline::Clock::time_point LockDeadline::Current()
{
    return t_innermost ? t_innermost->at_ : Clock::now() + kBudget;
}
