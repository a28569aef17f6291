// The agency's roster document as the import reads it.
#include "tests/fuzz/FuzzInput.h"
#include "webservice/RosterDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QList<RosterTrainee> trainees;
    QString error;
    if (!RosterDocument::Read(Fuzz::bytes(data, size), &trainees, &error) && !trainees.isEmpty())
        Fuzz::broken("a refused roster still gave trainees");
    return 0;
}
