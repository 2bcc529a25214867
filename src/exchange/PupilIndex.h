// The stored pupils held in memory for one import run, found again by the
// comparison of the engine's pupil lookup: the folded surname and first name
// keys and the birth date as ISO text, each compared byte for byte.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <unordered_map>

namespace gibomer {

class PupilIndex
{
public:
    // Reads every pupil of T_UCENEC whose keys and birth date are texts (a
    // NULL never equals anything, so such a pupil is never found).
    explicit PupilIndex(const QSqlDatabase& db);

    struct Match
    {
        int count = 0; // 0, 1, or 2 for two or more
        int id = 0;    // the pupil when count is 1
    };
    // The pupils with these names (keyed here) and this ISO birth date; a
    // null date finds none, as NULL in the statement does.
    Match find(const QString& priimek, const QString& ime, const QString& isoDate) const;
    // A pupil just written with these stored names and birth date.
    void add(int id, const QString& priimek, const QString& ime, const QString& isoDate);

    int size() const { return static_cast<int>(m_pupils.size()); }

private:
    struct Key
    {
        QByteArray priimek, ime, rojstvo;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& k) const noexcept;
    };
    static Key keyOf(const QString& priimek, const QString& ime, const QString& isoDate);
    void insert(Key key, int id);

    std::unordered_map<Key, Match, KeyHash> m_pupils;
};

} // namespace gibomer
