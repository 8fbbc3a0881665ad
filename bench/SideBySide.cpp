#include "bench/SideBySide.h"

#include <ctime>
#include <utility>

SideBySide::SideBySide(std::string first, std::string second, int operationsPerTurn)
    : first_(std::move(first)), second_(std::move(second)), operationsPerTurn_(operationsPerTurn)
{
}

double SideBySide::Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SideBySide::Report(benchmark::State &state) const
{
    if (turns_ == 0 || secondSeconds_ <= 0)
        return;
    const double operations = static_cast<double>(turns_) * operationsPerTurn_;
    state.counters[first_ + "_us"] = firstSeconds_ / operations * 1e6;
    state.counters[second_ + "_us"] = secondSeconds_ / operations * 1e6;
    state.counters["ratio"] = firstSeconds_ / secondSeconds_;
}
