// The staging table through which every import passes: one record is one
// pupil's results of one year. Text is cut to its field's width without a
// message; a field never set reads back empty (0 as a number).
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace gibomer {

class StagedRecord
{
public:
    static constexpr int EmsoWidth = 20;
    static constexpr int NameWidth = 20;
    static constexpr int MeritveWidth = 50;
    static constexpr int OddelekWidth = 20;

    void setEmso(const QString& text) { m_emso = text.left(EmsoWidth); }
    void setPriimek(const QString& text) { m_priimek = text.left(NameWidth); }
    void setIme(const QString& text) { m_ime = text.left(NameWidth); }
    void setMeritve(const QString& text) { m_meritve = text.left(MeritveWidth); }
    void setOddelek(const QString& text) { m_oddelek = text.left(OddelekWidth); }
    // The birth date as a day serial (0 is 30.12.1899).
    void setRojstvo(double serial) { m_rojstvo = serial; }
    void setSola(int v) { m_sola = v; }
    void setLeto(int v) { m_leto = v; }
    void setVrsta(int v) { m_vrsta = v; }
    void setRazred(int v) { m_razred = v; }
    void setSpol(int v) { m_spol = v; }

    QString emso() const { return m_emso; }
    QString priimek() const { return m_priimek; }
    QString ime() const { return m_ime; }
    QString meritve() const { return m_meritve; }
    QString oddelek() const { return m_oddelek; }
    double rojstvo() const { return m_rojstvo.value_or(0); }
    bool hasRojstvo() const { return m_rojstvo.has_value(); }
    bool hasLeto() const { return m_leto.has_value(); }
    int sola() const { return m_sola.value_or(0); }
    int leto() const { return m_leto.value_or(0); }
    int vrsta() const { return m_vrsta.value_or(0); }
    int razred() const { return m_razred.value_or(0); }
    int spol() const { return m_spol.value_or(0); }
    // Integer fields read as text: empty when never set.
    QString solaText() const { return text(m_sola); }
    QString letoText() const { return text(m_leto); }
    QString vrstaText() const { return text(m_vrsta); }
    QString razredText() const { return text(m_razred); }
    QString spolText() const { return text(m_spol); }

    // Whether the fields that place a record in its class (year, grade, class
    // label, school, school type) are the same as another record's.
    bool sameClassFields(const StagedRecord& other) const
    {
        return m_leto == other.m_leto && m_razred == other.m_razred && m_sola == other.m_sola &&
               m_vrsta == other.m_vrsta && m_oddelek == other.m_oddelek &&
               m_oddelek.isNull() == other.m_oddelek.isNull();
    }

private:
    static QString text(const std::optional<int>& v) { return v ? QString::number(*v) : QString(); }

    QString m_emso, m_priimek, m_ime, m_meritve, m_oddelek;
    std::optional<double> m_rojstvo;
    std::optional<int> m_sola, m_leto, m_vrsta, m_razred, m_spol;
};

class StagingTable
{
public:
    // Empties the table (the readers do this before they add records).
    void clear() { m_records.clear(); }
    // A new record in front of the current one; it becomes the current one.
    // A reader that adds its lines in order thus leaves them reversed.
    //
    // Nothing moves the current record, so it is always the first one and
    // every insert goes to the front. The records are kept in the order they
    // were inserted and read back from the end, which makes an insert cheap
    // however long the table grows.
    StagedRecord& insert()
    {
        m_records.emplace_back();
        return m_records.back();
    }
    int size() const { return static_cast<int>(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }
    // In table order, first to last (the order in which the engine visits them).
    const StagedRecord& at(int i) const { return m_records[m_records.size() - 1 - std::size_t(i)]; }
    StagedRecord& at(int i) { return m_records[m_records.size() - 1 - std::size_t(i)]; }
    // 0 while the table holds records, -1 when it is empty.
    int currentIndex() const { return m_records.empty() ? -1 : 0; }
    const StagedRecord& current() const { return m_records.back(); }
    StagedRecord& current() { return m_records.back(); }
    auto begin() const { return m_records.rbegin(); }
    auto end() const { return m_records.rend(); }

private:
    std::vector<StagedRecord> m_records; // in the order of insertion: the last is the first record
};

} // namespace gibomer
