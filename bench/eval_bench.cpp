// Times the expression evaluator in-process: a loop of evaluations the way a DO loop with
// %@EVAL[...] would make them (each pass formats its counter into the text first), at two
// loop lengths so that any growth of the cost per pass shows. Built and run by evaluator.sh.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "shell/vars/evaluator.h"

namespace {

const char* const Shapes[] = {
    "%d+1",
    "%d*1.5/3",
    "(%d+2)*3-4/7",
    "%d%%7+%d\\3",
    "1.0001**(%d%%20)=.4",
};

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// Runs `passes` evaluations of one shape; returns the seconds taken (and a checksum so the
// work is not optimised away).
double Run(const char* shape, int passes, unsigned& checksum) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    char text[64];
    char out[EvalResultSize];
    for (int i = 0; i < passes; ++i) {
        int n = i % 1000;
        std::snprintf(text, sizeof text, shape, n, n);
        if (EvaluateExpression(text, out, EvalPrecision{0, 8}, NumberChars{'.', ','}) == 0) checksum += out[0];
    }
    QueryPerformanceCounter(&b);
    return Seconds(a, b, f);
}

} // namespace

int main() {
    unsigned checksum = 0;
    std::printf("%-22s %12s %12s %10s %8s\n", "expression", "100,000", "200,000", "ns/pass", "ratio");
    for (const char* shape : Shapes) {
        double t1 = Run(shape, 100000, checksum);
        double t2 = Run(shape, 200000, checksum);
        std::printf("%-22s %11.3fs %11.3fs %10.0f %8.2f\n", shape, t1, t2, t2 / 200000 * 1e9, t2 / t1);
    }
    std::printf("(checksum %u)\n", checksum);
    return 0;
}
