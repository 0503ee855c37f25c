// statemarks_writer: marks articles read in the state database, batch after batch, until it is
// killed. After each batch is on disk it records the batch's number in PROGRESS (one pwrite, whole
// after a kill), so that the kill test knows which marks were committed.
//
//   statemarks_writer DB PROGRESS FIRST
//
// Batch b marks kMarksPerBatch addresses (MarkUrl(b, i)) read and unmarks the first mark of
// batch b - 1, so both kinds of write are cut short by kills. FIRST is the first batch.
#include "marvik/state/statedatabase.h"
#include "tests/crashsafe/markcontent.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace marvik::crashsafe;

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int progress = ::open(argv[2], O_WRONLY);
  if (progress < 0) return 2;
  CStateDatabase db(argv[1]);
  if (!db.Problem().empty()) return 3;
  for (int64_t batch = std::strtoll(argv[3], nullptr, 10);; ++batch) {
    for (int i = 0; i < kMarksPerBatch; ++i) db.SetRead(MarkUrl(batch, i), true);
    if (batch > 0) db.SetRead(MarkUrl(batch - 1, 0), false);
    db.Flush();
    if (::pwrite(progress, &batch, sizeof batch, 0) != sizeof batch) return 3;
  }
}
