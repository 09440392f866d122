// The command line: any arguments are sorted into start choices and server
// switches without harm, and every package named is one of the arguments.
#include "FuzzSupport.h"
#include "app/CommandLine.h"
#include "automation/ServerSwitches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One argument per line, as a shell would pass them.
    const QStringList args = QString::fromLocal8Bit(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
                                 .split(QLatin1Char('\n'));
    const TStartArguments start = ScanCommandLine(args);
    for (const QString& package : start.SkinPackages)
        fuzz::Check(args.contains(package) && IsSkinPackagePath(package));
    ScanServerSwitches(args);
    return 0;
}
