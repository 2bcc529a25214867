// Loading and searching the in-memory pupil index.
#include "exchange/PupilIndex.h"

#include "core/SqliteStatement.h"
#include "core/TextKeys.h"

#include <QHash>
#include <algorithm>

namespace gibomer {

std::size_t PupilIndex::KeyHash::operator()(const Key& k) const noexcept
{
    return qHashMulti(0, k.priimek, k.ime, k.rojstvo);
}

PupilIndex::Key PupilIndex::keyOf(const QString& priimek, const QString& ime, const QString& isoDate)
{
    return Key{textKey(priimek).toUtf8(), textKey(ime).toUtf8(), isoDate.toUtf8()};
}

void PupilIndex::insert(Key key, int id)
{
    Match& match = m_pupils[std::move(key)];
    if (match.count++ == 0)
        match.id = id;
    match.count = std::min(match.count, 2);
}

PupilIndex::PupilIndex(const QSqlDatabase& db)
{
    SqliteStatement pupils(db,
                           QStringLiteral("SELECT ID_UCENEC,PRIIMEK_KLJUC,IME_KLJUC,ROJSTVO FROM T_UCENEC\n"
                                          "WHERE typeof(PRIIMEK_KLJUC)='text' AND typeof(IME_KLJUC)='text' "
                                          "AND typeof(ROJSTVO)='text'"));
    while (pupils.step())
        insert(Key{pupils.columnText(1), pupils.columnText(2), pupils.columnText(3)}, pupils.columnInt(0));
}

PupilIndex::Match PupilIndex::find(const QString& priimek, const QString& ime, const QString& isoDate) const
{
    if (isoDate.isNull())
        return {};
    const auto it = m_pupils.find(keyOf(priimek, ime, isoDate));
    return it == m_pupils.end() ? Match{} : it->second;
}

void PupilIndex::add(int id, const QString& priimek, const QString& ime, const QString& isoDate)
{
    if (!isoDate.isNull())
        insert(keyOf(priimek, ime, isoDate), id);
}

} // namespace gibomer
