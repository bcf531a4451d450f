// Realistic inputs shared by the benchmarks: context records with a dozen
// and more filled strings, global parameters, registered host callbacks and
// parameter strings, some of them non-ASCII, as a busy client produces them.
#ifndef TALLYHAWK_BENCH_BENCH_DATA_H
#define TALLYHAWK_BENCH_BENCH_DATA_H

#include <memory>
#include <string>

#include "compose/element_info.h"
#include "compose/host_maps.h"
#include "core/report_task.h"
#include "fakehost/fake_providers.h"
#include "tallyhawk/host.h"

namespace bench {

// A record with every text field filled (10 to 40 characters each) and a
// parameter string of eight pairs; `role` and `seed` make it distinct.
ElementInfo RichRecord(const std::u16string& role, int seed);
// RichRecord plus a parameter map of five pairs, as an element event
// reported by the host carries it.
ElementInfo RichRecordWithMap(const std::u16string& role, int seed);

// Ten global parameters.
CustomParams TenGlobalParams();
// The fifteen getters of `owner`, each answering a name and a value.
ParamCallbacks FifteenCallbacks(fakehost::FakeHostInfo& owner);

// A posted task of `eventName` with full context records, the global
// parameters and callbacks above and the reporter's state strings. No
// settings provider, so sequence numbers live in memory.
ReportTask MakeTask(const std::u16string& eventName, IReportChannel* channel,
                    fakehost::FakeHostInfo& owner);

// The name of a composed event by its benchmark argument: 0 "zr_clck",
// 1 "zr_pgin", 2 "zr_video_end".
std::u16string ComposedEventName(int index);

// Installs the process's fixed platform substitutes (system information)
// on first call; later calls do nothing.
void UseBenchPlatform();

}  // namespace bench

#endif
