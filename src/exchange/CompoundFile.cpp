#include "exchange/CompoundFile.h"

namespace gibomer::workbook {

namespace {

constexpr quint32 LastRegularSector = 0xFFFFFFF9; // the numbers above it are marks
constexpr int HeaderFatEntries = 109;
constexpr int EntrySize = 128;

// Walks every chain of one allocation table once. A chain that reaches a
// sector of its own loops; one that reaches a sector an earlier chain passed
// goes on as that chain did, which has been walked already. So the whole
// check takes one step per sector, however the chains are laid out.
class ChainWalk
{
public:
    explicit ChainWalk(const std::vector<quint32>& table) : m_table(table), m_chainOf(table.size(), 0) {}

    // False when the chain from start loops.
    bool walk(quint32 start)
    {
        const quint32 chain = ++m_chains;
        for (quint32 s = start; s < m_table.size(); s = m_table[s]) {
            if (m_chainOf[s] == chain)
                return false;
            if (m_chainOf[s] != 0)
                return true;
            m_chainOf[s] = chain;
        }
        return true;
    }

private:
    const std::vector<quint32>& m_table;
    std::vector<quint32> m_chainOf;
    quint32 m_chains = 0;
};

} // namespace

CompoundFile::CompoundFile(const QByteArray& file) : m_file(file)
{
    const int shift = u16(file, 0x1E);
    const int miniShift = u16(file, 0x20);
    if (shift < 9 || shift > 16 || miniShift < 6 || miniShift >= shift)
        return;
    m_sectorSize = 1 << shift;
    m_miniSize = 1 << miniShift;
    m_cutoff = u32(file, 0x38);
    m_sectorCount = quint32(std::max<qsizetype>(0, file.size() / m_sectorSize - 1));

    if (!readAllocationTable())
        return;
    m_directory = readChain(u32(file, 0x30), m_fat, false);
    const QByteArray miniFat = readChain(u32(file, 0x3C), m_fat, false);
    for (int i = 0; i + 4 <= miniFat.size(); i += 4)
        m_miniFat.push_back(u32(miniFat, i));
    if (m_directory.size() >= EntrySize)
        m_miniStream = readChain(u32(m_directory, 0x74), m_fat, false, u32(m_directory, 0x78));
    checkChains();
}

// The sectors of the allocation table are listed in the header and, in large
// files, in a chain of further sectors; the header says how many of each.
bool CompoundFile::readAllocationTable()
{
    const quint32 fatSectorCount = u32(m_file, 0x2C);
    const quint32 listSectorCount = u32(m_file, 0x48);
    if (fatSectorCount > m_sectorCount || listSectorCount > m_sectorCount) {
        m_problem = QStringLiteral("the header counts more sectors than the file holds");
        return false;
    }
    std::vector<quint32> fatSectors;
    auto take = [&](quint32 s) {
        if (s <= LastRegularSector && fatSectors.size() < m_sectorCount)
            fatSectors.push_back(s);
    };
    for (int i = 0; i < HeaderFatEntries; ++i)
        take(u32(m_file, 0x4C + 4 * i));
    std::vector<bool> seen(m_sectorCount, false);
    quint32 list = u32(m_file, 0x44);
    for (quint32 n = listSectorCount; n > 0 && list < m_sectorCount; --n) {
        if (seen[list]) {
            m_problem = QStringLiteral("the list of allocation sectors loops");
            return false;
        }
        seen[list] = true;
        const QByteArray sector = readSector(list);
        const int perSector = m_sectorSize / 4 - 1;
        for (int i = 0; i < perSector; ++i)
            take(u32(sector, 4 * i));
        list = u32(sector, 4 * perSector);
    }
    for (quint32 s : fatSectors) {
        const QByteArray sector = readSector(s);
        for (int i = 0; i + 4 <= sector.size(); i += 4)
            m_fat.push_back(u32(sector, i));
    }
    return true;
}

void CompoundFile::checkChains()
{
    ChainWalk big(m_fat);
    ChainWalk mini(m_miniFat);
    bool sound = big.walk(u32(m_file, 0x30)) && big.walk(u32(m_file, 0x3C));
    for (qsizetype at = 0; sound && at + EntrySize <= m_directory.size(); at += EntrySize) {
        const quint8 type = quint8(m_directory[at + 0x42]);
        const quint32 start = u32(m_directory, at + 0x74);
        const quint32 size = u32(m_directory, at + 0x78);
        if (size == 0 || (type != 2 && type != 5))
            continue; // empty, a storage, or an unused entry: no chain
        sound = type == 2 && size < m_cutoff ? mini.walk(start) : big.walk(start);
    }
    if (!sound)
        m_problem = QStringLiteral("a chain of sectors loops");
}

QByteArray CompoundFile::stream(const QString& name) const
{
    for (qsizetype at = 0; at + EntrySize <= m_directory.size(); at += EntrySize) {
        const int nameBytes = u16(m_directory, at + 0x40);
        if (m_directory[at + 0x42] != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        const QString entry = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(m_directory.constData() + at), nameBytes / 2 - 1);
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const quint32 start = u32(m_directory, at + 0x74);
        const quint32 size = u32(m_directory, at + 0x78);
        return size < m_cutoff ? readChain(start, m_miniFat, true, size)
                               : readChain(start, m_fat, false, size);
    }
    return {};
}

QByteArray CompoundFile::readSector(quint32 s) const
{
    const qsizetype at = (qsizetype(s) + 1) * m_sectorSize;
    if (m_sectorSize == 0 || at + m_sectorSize > m_file.size())
        return {};
    return m_file.mid(at, m_sectorSize);
}

QByteArray CompoundFile::readChain(quint32 start, const std::vector<quint32>& table, bool mini,
                                   quint32 size) const
{
    QByteArray out;
    const int unit = mini ? m_miniSize : m_sectorSize;
    std::vector<bool> passed(table.size(), false); // each sector once: a looping chain ends
    for (quint32 s = start; s < table.size() && !passed[s]; s = table[s]) {
        passed[s] = true;
        if (mini) {
            const qsizetype at = qsizetype(s) * unit;
            if (at + unit > m_miniStream.size())
                break;
            out += m_miniStream.mid(at, unit);
        } else {
            const QByteArray sector = readSector(s);
            if (sector.isEmpty())
                break;
            out += sector;
        }
        if (size && quint32(out.size()) >= size)
            break;
    }
    return size ? out.left(size) : out;
}

} // namespace gibomer::workbook
