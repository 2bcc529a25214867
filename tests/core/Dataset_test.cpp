// The dataset under the entry windows: insert, post, cancel and remove at
// every position, with every signal seeing a row that exists or none.
#include "core/Database.h"
#include "core/Dataset.h"
#include "core/Errors.h"
#include "core/Sql.h"
#include "support/QStringPrinting.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gibomer;

namespace {

const QString Name = QStringLiteral("NAME");

// A table T of named rows and a dataset over it, with a watch on every
// signal: each one must find the current row readable.
struct DatasetFixture
{
    QTemporaryDir dir;
    QString connection = QStringLiteral("dataset-test");
    QSqlDatabase db = openDatabase(dir.filePath(QStringLiteral("t.db")), connection);
    std::unique_ptr<Dataset> dataset;
    QStringList stale; // signals that found no readable current row

    explicit DatasetFixture(const QStringList& names)
    {
        execSql(db, QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, GRP INTEGER)"));
        for (const QString& name : names)
            execSql(db, QStringLiteral("INSERT INTO T (NAME, GRP) VALUES (:n, 1)"),
                    {{QStringLiteral(":n"), name}});
        dataset = std::make_unique<Dataset>(db);
        dataset->setSql(QStringLiteral("SELECT * FROM T WHERE GRP=:g ORDER BY ID"));
        dataset->setParam(QStringLiteral(":g"), 1);
        dataset->setUpdateTable(QStringLiteral("T"), QStringLiteral("ID"));
        Dataset* d = dataset.get();
        auto watch = [this, d](const char* signal) {
            return [this, d, signal] {
                const int row = d->currentRow();
                bool readable = row == -1 || (row >= 0 && row < d->rowCount());
                if (readable && d->isOpen()) {
                    try {
                        d->field(Name);
                    } catch (const AppError&) {
                        readable = false;
                    }
                }
                if (!readable)
                    stale << QString::fromLatin1(signal);
            };
        };
        QObject::connect(d, &Dataset::rowsReset, watch("rowsReset"));
        QObject::connect(d, &Dataset::rowChanged, watch("rowChanged"));
        QObject::connect(d, &Dataset::currentRowChanged, watch("currentRowChanged"));
        QObject::connect(d, &Dataset::stateChanged, watch("stateChanged"));
        d->afterScroll = watch("afterScroll");
        d->open();
    }
    ~DatasetFixture()
    {
        dataset.reset();
        db = QSqlDatabase();
        closeDatabase(connection);
    }

    QString current() const
    {
        return dataset->currentRow() < 0 ? QString() : dataset->field(Name).toString();
    }
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < dataset->rowCount(); ++row)
            names << dataset->value(row, Name).toString();
        return names;
    }
    QStringList stored() const
    {
        QStringList names;
        QSqlQuery query = execSql(db, QStringLiteral("SELECT NAME FROM T ORDER BY ID"));
        while (query.next())
            names << query.value(0).toString();
        return names;
    }
};

enum class Op
{
    InsertPost,
    InsertCancel,
    EditCancel,
    Remove
};

struct Case
{
    const char* what;
    QStringList rows;
    int at; // the current row before the operation
    Op op;
    QString currentAfter; // empty: no current row
    QStringList shownAfter;
    QStringList storedAfter;
};

const QStringList ABC{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

QList<Case> cases()
{
    const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C"),
                  N = QStringLiteral("N");
    return {
        {"insert and post at the first row", ABC, 0, Op::InsertPost, N, {N, A, B, C}, {A, B, C, N}},
        {"insert and post at the middle row", ABC, 1, Op::InsertPost, N, {A, N, B, C}, {A, B, C, N}},
        {"insert and post at the last row", ABC, 2, Op::InsertPost, N, {A, B, N, C}, {A, B, C, N}},
        {"insert and post on an empty set", {}, -1, Op::InsertPost, N, {N}, {N}},
        {"insert and cancel at the first row", ABC, 0, Op::InsertCancel, A, ABC, ABC},
        {"insert and cancel at the middle row", ABC, 1, Op::InsertCancel, B, ABC, ABC},
        {"insert and cancel at the last row", ABC, 2, Op::InsertCancel, C, ABC, ABC},
        {"insert and cancel on an empty set", {}, -1, Op::InsertCancel, {}, {}, {}},
        {"edit and cancel at the last row", ABC, 2, Op::EditCancel, C, ABC, ABC},
        {"remove the first row", ABC, 0, Op::Remove, B, {B, C}, {B, C}},
        {"remove the middle row", ABC, 1, Op::Remove, C, {A, C}, {A, C}},
        {"remove the last row", ABC, 2, Op::Remove, B, {A, B}, {A, B}},
        {"remove the only row", {A}, 0, Op::Remove, {}, {}, {}},
    };
}

} // namespace

TEST(Dataset, EverySignalSeesARowThatExistsOrNone)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        DatasetFixture f(c.rows);
        if (c.at >= 0)
            f.dataset->moveTo(c.at);
        switch (c.op) {
        case Op::InsertPost:
            f.dataset->insert();
            f.dataset->setField(Name, QStringLiteral("N"));
            f.dataset->post();
            break;
        case Op::InsertCancel:
            f.dataset->insert();
            f.dataset->setField(Name, QStringLiteral("N"));
            f.dataset->cancel();
            break;
        case Op::EditCancel:
            f.dataset->edit();
            f.dataset->setField(Name, QStringLiteral("N"));
            f.dataset->cancel();
            break;
        case Op::Remove:
            f.dataset->remove();
            break;
        }
        EXPECT_EQ(f.stale, QStringList());
        EXPECT_EQ(f.dataset->state(), Dataset::State::Browse);
        EXPECT_EQ(f.current(), c.currentAfter);
        EXPECT_EQ(f.shown(), c.shownAfter);
        EXPECT_EQ(f.stored(), c.storedAfter);
        EXPECT_EQ(f.dataset->eof(), c.shownAfter.isEmpty());
    }
}

TEST(Dataset, RemovingFromAnEmptySetIsRefused)
{
    DatasetFixture f({});
    EXPECT_THROW(f.dataset->remove(), AppError);
    EXPECT_EQ(f.dataset->state(), Dataset::State::Browse);
    EXPECT_EQ(f.stale, QStringList());
}

TEST(Dataset, AParameterSetOnAnOpenDatasetIsReadByTheNextOpen)
{
    DatasetFixture f(ABC);
    execSql(f.db, QStringLiteral("INSERT INTO T (NAME, GRP) VALUES ('Z', 2)"));
    f.dataset->setParam(QStringLiteral(":g"), 2);
    f.dataset->open();
    EXPECT_EQ(f.shown(), QStringList{QStringLiteral("Z")});

    f.dataset->clearParams();
    f.dataset->setParam(QStringLiteral(":g"), 1);
    f.dataset->open();
    EXPECT_EQ(f.shown(), ABC);
}

TEST(Dataset, AFailingAfterWriteUndoesTheSaveAndKeepsTheRowInEditing)
{
    DatasetFixture f(ABC);
    f.dataset->afterWrite = [] { throw AppError(QStringLiteral("no")); };
    f.dataset->insert();
    f.dataset->setField(Name, QStringLiteral("N"));
    EXPECT_THROW(f.dataset->post(), AppError);
    EXPECT_EQ(f.dataset->state(), Dataset::State::Insert);
    EXPECT_TRUE(f.dataset->field(QStringLiteral("ID")).isNull());
    EXPECT_EQ(f.stored(), ABC);

    // Once the hook lets it through, the same row is saved once.
    bool sawChange = false;
    f.dataset->afterWrite = [&] { sawChange = f.dataset->isChanged(Name); };
    f.dataset->post();
    EXPECT_TRUE(sawChange);
    EXPECT_EQ(f.stored(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                       QStringLiteral("N")}));
}

TEST(Dataset, IsChangedComparesWithTheValueBeforeTheEdit)
{
    DatasetFixture f(ABC);
    f.dataset->edit();
    f.dataset->setField(Name, QStringLiteral("A")); // typed over with the same text
    f.dataset->setField(QStringLiteral("GRP"), 1);
    EXPECT_FALSE(f.dataset->isChanged(Name));
    EXPECT_FALSE(f.dataset->isChanged(QStringLiteral("GRP")));
    f.dataset->setField(QStringLiteral("GRP"), QVariant());
    EXPECT_TRUE(f.dataset->isChanged(QStringLiteral("GRP")));
    f.dataset->cancel();
    EXPECT_FALSE(f.dataset->isChanged(QStringLiteral("GRP")));
}
