// The workshop list reply as the import reads it: a JSON object whose second member (by
// position) is the array of workshops, each turned into a list row.
#include "tests/fuzz/FuzzInput.h"
#include "webservice/AgencyClient.h"
#include "webservice/WorkshopImport.h"

#include <QJsonArray>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = Fuzz::bytes(data, size);
    const QStringList order = JsonMemberOrder(text);
    QJsonObject o;
    QString error;
    if (!ReadJsonObjectReply(text, &o, &error))
        return 0;
    for (const QString& name : order)
        if (!o.contains(name))
            Fuzz::broken("a member named by position is not in the object", name);
    if (order.size() < 2 || !o.value(order.at(1)).isArray())
        return 0;
    for (const QJsonValue& w : o.value(order.at(1)).toArray())
        (void)WorkshopImport::RowFor(w.toObject(), QDate(2024, 5, 1));
    return 0;
}
