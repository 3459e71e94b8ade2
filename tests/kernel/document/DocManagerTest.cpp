#include "document/AbstractDoc.h"
#include "document/DocManager.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class DocManagerTestDoc : public AbstractDoc
{
public:
    explicit DocManagerTestDoc(const QString& name) { setObjectName(name); }
    int docKind() const override { return 1; }
    bool load(const QString&, QString&) override { return false; }
    bool save(const QString&, QString&) override { return false; }
};

QStringList docManagerTestNames(const QList<AbstractDoc*>& docs)
{
    QStringList names;
    for (AbstractDoc* doc : docs)
        names.append(doc->objectName());
    return names;
}

} // namespace

TEST(DocManager, RegistersItselfAndAnnouncesAddedDocuments)
{
    QPointer<DocManager> owner;
    auto* manager = new DocManager(&owner);
    EXPECT_EQ(owner.data(), manager);

    QSignalSpy created(manager, &DocManager::si_docCreated);
    QSignalSpy current(manager, &DocManager::si_currDocChanged);
    auto* a = new DocManagerTestDoc(QStringLiteral("a"));
    manager->addDoc(a);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(manager->currDoc(), a);

    QPointer<AbstractDoc> guard(a);
    delete manager;
    EXPECT_TRUE(owner.isNull());
    EXPECT_TRUE(guard.isNull()); // the manager owns its documents
}

TEST(DocManager, ClosingMakesTheNextDocumentCurrentCyclically)
{
    const struct {
        int count;
        int closed;
        const char* nextCurrent; // "" for none
        const char* remaining;
    } cases[] = { { 3, 1, "c", "a c" }, { 3, 2, "a", "a b" }, { 3, 0, "b", "b c" },
                  { 2, 1, "a", "a" },   { 1, 0, "", "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " documents, closing " << c.closed);
        DocManager manager(nullptr);
        QList<AbstractDoc*> docs;
        for (int i = 0; i < c.count; ++i) {
            docs.append(new DocManagerTestDoc(QString(QChar('a' + i))));
            manager.addDoc(docs.last());
        }
        // Which document was current does not matter.
        manager.setCurrDoc(docs.first());

        QStringList events;
        QObject::connect(&manager, &DocManager::si_currDocChanged, [&](AbstractDoc* doc) {
            events.append(QStringLiteral("current ") + (doc ? doc->objectName() : QStringLiteral("none")));
        });
        QPointer<AbstractDoc> closed(docs.at(c.closed));
        QObject::connect(&manager, &DocManager::si_docClosed, [&](AbstractDoc* doc) {
            // Emitted after the document was deleted and removed.
            events.append(QStringLiteral("closed deleted=%1 listed=%2")
                              .arg(closed.isNull())
                              .arg(manager.docs().contains(doc)));
        });

        manager.closeDoc(docs.at(c.closed));
        const QString next = QString::fromLatin1(c.nextCurrent);
        EXPECT_EQ(manager.currDoc() ? manager.currDoc()->objectName() : QString(), next);
        EXPECT_EQ(docManagerTestNames(manager.docs()).join(QLatin1Char(' ')), QString::fromLatin1(c.remaining));
        EXPECT_EQ(events.last(), QStringLiteral("closed deleted=1 listed=0"));
    }
}

TEST(DocManager, SetConfigAlwaysAnnouncesTheRecord)
{
    DocManager manager(nullptr);
    QSignalSpy spy(&manager, &DocManager::si_configChanged);
    DocManagConfig config = manager.config();
    manager.setConfig(config);
    config.bakFiles = !config.bakFiles;
    manager.setConfig(config);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<DocManagConfig>(), config);
    EXPECT_EQ(manager.config(), config);
}

TEST(AbstractDoc, SettersSignalOnlyRealChanges)
{
    DocManagerTestDoc doc(QStringLiteral("d"));
    EXPECT_EQ(doc.filePath(), QStringLiteral("Unbenannt"));
    EXPECT_FALSE(doc.hasFilePath());
    QSignalSpy name(&doc, &AbstractDoc::si_nameChanged);
    QSignalSpy modified(&doc, &AbstractDoc::si_modifiedChanged);
    doc.setFilePath(QStringLiteral("/x.ondprj"));
    doc.setFilePath(QStringLiteral("/x.ondprj"));
    doc.setHasFilePath(true);
    doc.setHasFilePath(true);
    doc.setModified(true);
    doc.setModified(true);
    EXPECT_EQ(name.count(), 2);
    EXPECT_EQ(modified.count(), 1);

    bool changingInside = false;
    QObject::connect(&doc, &AbstractDoc::si_changed, [&]() { changingInside = AbstractDoc::isChanging(); });
    doc.emitChanged(3);
    EXPECT_TRUE(changingInside);
    EXPECT_FALSE(AbstractDoc::isChanging());
}
