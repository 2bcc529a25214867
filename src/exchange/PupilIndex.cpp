// Loading and searching the in-memory pupil index.
#include "exchange/PupilIndex.h"

#include "core/SqliteStatement.h"
#include "core/TextKeys.h"

#include <QHash>
#include <algorithm>

namespace gibomer {

std::size_t PupilIndex::KeyHash::operator()(const Key& k) const noexcept
{
    // Qt's hash is seeded per process, so names crafted to collide in a
    // file cannot make the lookups slow.
    return qHashMulti(QHashSeed::globalSeed(), k.priimek, k.ime, k.rojstvo);
}

PupilIndex::Key PupilIndex::keyOf(const QString& priimek, const QString& ime, const QByteArray& isoDate)
{
    return Key{utf8TextKey(priimek), utf8TextKey(ime), isoDate};
}

PupilIndex::PupilIndex(const QSqlDatabase& db)
{
    SqliteStatement pupils(db,
                           QStringLiteral("SELECT ID_UCENEC,PRIIMEK_KLJUC,IME_KLJUC,ROJSTVO FROM T_UCENEC\n"
                                          "WHERE typeof(PRIIMEK_KLJUC)='text' AND typeof(IME_KLJUC)='text' "
                                          "AND typeof(ROJSTVO)='text'"));
    while (pupils.step()) {
        QByteArray rojstvo = pupils.columnText(3);
        if (rojstvo.isNull())
            rojstvo = QByteArray(""); // an empty text, not NULL
        add(Key{pupils.columnText(1), pupils.columnText(2), rojstvo}, pupils.columnInt(0));
    }
}

PupilIndex::Match PupilIndex::find(const Key& key) const
{
    if (key.rojstvo.isNull())
        return {};
    const auto it = m_pupils.find(key);
    return it == m_pupils.end() ? Match{} : it->second;
}

void PupilIndex::add(Key key, int id)
{
    if (key.rojstvo.isNull())
        return;
    Match& match = m_pupils[std::move(key)];
    if (match.count++ == 0)
        match.id = id;
    match.count = std::min(match.count, 2);
}

} // namespace gibomer
