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

    // What a pupil is found by: the stored key columns and birth date.
    struct Key
    {
        QByteArray priimek, ime, rojstvo;
        bool operator==(const Key&) const = default;
    };
    // The key of these names (folded as the database folds them) and ISO
    // date as UTF-8 (null for none).
    static Key keyOf(const QString& priimek, const QString& ime, const QByteArray& isoDate);

    struct Match
    {
        int count = 0; // 0, 1, or 2 for two or more
        int id = 0;    // the pupil when count is 1
    };
    // The pupils with this key; a null date finds none, as NULL in the
    // statement does.
    Match find(const Key& key) const;
    // A pupil just written with this key.
    void add(Key key, int id);

    int size() const { return static_cast<int>(m_pupils.size()); }

private:
    struct KeyHash
    {
        std::size_t operator()(const Key& k) const noexcept;
    };

    std::unordered_map<Key, Match, KeyHash> m_pupils;
};

} // namespace gibomer
