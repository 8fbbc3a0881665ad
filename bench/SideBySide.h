#pragma once

// Two pieces of work timed in turns inside one benchmark: each iteration
// runs both, in alternating order, and their CPU times (the process's, with
// the system calls it makes) are summed apart. Whatever else the machine does
// meanwhile falls on both alike, so their ratio holds steady where two
// benchmarks run one after the other would not. The result goes into the
// benchmark's counters: <name>_us for each (per operation) and "ratio"
// (first over second).

#include <benchmark/benchmark.h>

#include <string>

class SideBySide {
public:
    SideBySide(std::string first, std::string second, int operationsPerTurn);

    // Runs one turn of each; `first` and `second` are called with no
    // arguments and do `operationsPerTurn` operations each.
    template <typename First, typename Second>
    void Turn(First &&first, Second &&second)
    {
        if (turns_++ % 2 == 0) {
            Time(firstSeconds_, first);
            Time(secondSeconds_, second);
        } else {
            Time(secondSeconds_, second);
            Time(firstSeconds_, first);
        }
    }

    void Report(benchmark::State &state) const;

private:
    static double Now();

    template <typename Work>
    static void Time(double &total, Work &work)
    {
        const double start = Now();
        work();
        total += Now() - start;
    }

    std::string first_, second_;
    int operationsPerTurn_;
    long turns_ = 0;
    double firstSeconds_ = 0;
    double secondSeconds_ = 0;
};
