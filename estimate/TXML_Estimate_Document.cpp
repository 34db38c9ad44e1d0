#include "TXML_Estimate_Document.h"

#include "EstimateMessages.h"
#include "Exception.h"
#include "RegionalSettings.h"
#include "XmlDocument.h"
#include "XmlFileReader.h"

#include <QStringList>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kSignCount = 6;

TXML_Estimate_Container *addEdition(TXML_Estimate_Container *catalogue, TXML_Estimate_Document *document,
                                    const QString &type)
{
    auto edition = std::make_unique<TXML_Estimate_Container>(document);
    edition->SetContainerType(ecVids_Rab);
    edition->SetAttribute(0, Variant(type));
    return catalogue->AddItem(std::move(edition));
}

// Whether an enabled document stands somewhere below container. A nested document writes its
// attributes and children into its parent's element, which a stream cannot do once the parent's start
// tag is closed.
bool holdsNestedDocument(const TXML_Estimate_Container &container)
{
    std::vector<const TXML_Estimate_Container *> pending{&container};
    while (!pending.empty()) {
        const TXML_Estimate_Container *current = pending.back();
        pending.pop_back();
        for (int i = 0; i < current->ItemCount(); ++i) {
            const TXML_Estimate_Item *child = current->GetItem(i);
            if (!child->Enabled())
                continue;
            if (child->isDocument())
                return true;
            if (const TXML_Estimate_Container *inner = child->asContainer())
                pending.push_back(inner);
        }
    }
    return false;
}

// Writes the chapters handed over on a second thread, in order, while the next ones are made; they are
// freed by the thread that made them, at its next hand-over, which keeps the writer (the slower of the
// two) to writing and lets memory go back where it was taken. Nothing else reads or changes a chapter
// once it is handed over.
class ChapterWriter
{
public:
    ChapterWriter(XmlStreamWriter &out, const RegionalSettings &regional)
        : m_out(out), m_regional(regional), m_thread([this] { run(); })
    {
    }
    ~ChapterWriter() { stop(); }
    ChapterWriter(const ChapterWriter &) = delete;
    ChapterWriter &operator=(const ChapterWriter &) = delete;

    // Queues the chapter; waits while a few are still waiting, so that memory stays bounded. Rethrows
    // what writing an earlier chapter threw.
    void add(std::unique_ptr<TXML_Estimate_Item> chapter)
    {
        std::vector<std::unique_ptr<TXML_Estimate_Item>> written;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_queue.size() < kWaiting || m_error; });
            if (m_error)
                std::rethrow_exception(m_error);
            m_queue.push_back(std::move(chapter));
            written.swap(m_written);
            m_changed.notify_all();
        }
    }
    // Waits until every chapter handed over is written; rethrows what writing threw.
    void finish()
    {
        stop();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    static constexpr std::size_t kWaiting = 2;

    void run()
    {
        for (;;) {
            std::unique_ptr<TXML_Estimate_Item> chapter;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
                if (m_queue.empty())
                    return;
                chapter = std::move(m_queue.front());
                m_queue.pop_front();
                m_changed.notify_all();
            }
            try {
                chapter->WriteToStream(m_out, m_regional);
                std::lock_guard lock(m_mutex);
                m_written.push_back(std::move(chapter));
            } catch (...) {
                std::lock_guard lock(m_mutex);
                m_error = std::current_exception();
                m_changed.notify_all();
                return;
            }
        }
    }
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    XmlStreamWriter &m_out;
    const RegionalSettings m_regional;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TXML_Estimate_Item>> m_queue;
    std::vector<std::unique_ptr<TXML_Estimate_Item>> m_written; // freed by add() or with the writer
    std::exception_ptr m_error;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once the rest is ready
};

} // namespace

TXML_Estimate_Document::TXML_Estimate_Document(TXML_Estimate_Document *aDocument) : TXML_Estimate_Container(aDocument)
{
    InitKind(EstimateElement::Document);
    SetAttributeByName(QStringLiteral("DocumentType"), Variant(EstimateDocumentTypeId()));

    TXML_Estimate_Container *catalogue = Containers(ecVidRab_Catalog, true);
    catalogue->SetAttribute(0, Variant(u"Основной справочник видов работ"));
    FCNT2001 = addEdition(catalogue, Estimate(), QStringLiteral("Виды работ 2001г"));
    FCNT1984 = addEdition(catalogue, Estimate(), QStringLiteral("Виды работ 1984г"));

    FChapters = Containers(ecChapters, true);
    FChapters->SetEstimate(this);
    FSigns = Containers(ecSigns, true);
    FSigns->SetEstimate(this);
    while (FSigns->ItemCount() < kSignCount) {
        auto sign = std::make_unique<TXML_Estimate_Item>(this);
        sign->InitKind(EstimateElement::Sign);
        FSigns->Add(std::move(sign));
    }
}

void TXML_Estimate_Document::WriteToXML(const QString &FileName, const RegionalSettings &regional)
{
    if (!isValidXmlName(Name()))
        throw Exception(Name().isEmpty() ? EstimateMessages::noNodeName() : EstimateMessages::invalidXmlName(Name()));
    // A disabled document saves its empty root, and a nested document needs the tree (see above).
    if (!Enabled() || holdsNestedDocument(*this)) {
        XmlDocument tree(XmlEncoding::Utf8, Name());
        WriteToNode(tree.documentElement(), regional);
        tree.saveToFile(FileName);
        return;
    }
    // Streamed element by element: a tree of a large estimate would cost as much memory again as
    // the estimate itself. The bytes are those of WriteToNode and a save.
    XmlStreamWriter::writeFile(FileName, XmlEncoding::Utf8, [&](XmlStreamWriter &out) { WriteToStream(out, regional); });
}

void TXML_Estimate_Document::WriteToXMLWhileFilling(const QString &FileName,
                                                    const std::function<void(const ChapterFlush &flush)> &fill,
                                                    const RegionalSettings &regional)
{
    if (!Enabled() || !FChapters->Enabled() || holdsNestedDocument(*this)) {
        fill([](TXML_Estimate_Item *) {});
        WriteToXML(FileName, regional);
        return;
    }
    if (!isValidXmlName(Name()))
        throw Exception(Name().isEmpty() ? EstimateMessages::noNodeName() : EstimateMessages::invalidXmlName(Name()));
    XmlStreamWriter::writeFile(FileName, XmlEncoding::Utf8, [&](XmlStreamWriter &out) {
        WriteStartToStream(out, regional);
        const int chaptersAt = IndexOf(FChapters);
        for (int i = 0; i < chaptersAt; ++i)
            GetItem(i)->WriteToStream(out, regional);
        FChapters->WriteStartToStream(out, regional);
        {
            ChapterWriter writer(out, regional);
            fill([this, &writer](TXML_Estimate_Item *lastFinished) {
                if (FChapters->IndexOf(lastFinished) < 0)
                    return;
                for (bool done = false; !done;) {
                    TXML_Estimate_Item *chapter = FChapters->GetItem(0);
                    done = chapter == lastFinished;
                    writer.add(FChapters->Delete(chapter, false));
                }
            });
            writer.finish();
        }
        for (int i = 0; i < FChapters->ItemCount(); ++i)
            FChapters->GetItem(i)->WriteToStream(out, regional);
        out.endElement();
        for (int i = IndexOf(FChapters) + 1; i < ItemCount(); ++i)
            GetItem(i)->WriteToStream(out, regional);
        out.endElement();
    });
}

namespace {

// Reads file through to its end: whether it is well-formed XML.
bool wellFormed(const QString &fileName)
{
    try {
        XmlFileReader(fileName).readToEnd();
        return true;
    } catch (const Exception &) {
        return false;
    }
}

} // namespace

void TXML_Estimate_Document::ReadFromXML(const QString &FileName)
{
    // Read as a stream: a tree of a large file would cost several times the file's size.
    std::optional<XmlFileReader> reader;
    try {
        reader.emplace(FileName);
        reader->next();
    } catch (const Exception &) {
        // Missing, unreadable or not XML at all: the same refusal as a file of another kind.
        throw Exception(EstimateMessages::fileNotRecognised(FileName));
    }
    static const std::string_view documentType("DocumentType");
    if (!reader->hasAttribute(documentType) || reader->attribute(documentType) != EstimateDocumentTypeId())
        throw Exception(EstimateMessages::fileNotRecognised(FileName));

    // Read into a list of our own first, so that a failure leaves the current chapters in place. The
    // additions are reported only once the chapters are kept, in the order they were made.
    TXML_Estimate_Container incoming(this);
    incoming.SetContainerType(ecChapters);
    QStringList added;
    {
        struct Restore
        {
            TContainerReplenishEvent &event;
            TContainerReplenishEvent saved;
            ~Restore() { event = std::move(saved); }
        } restore{FOnContainerReplenish, std::exchange(FOnContainerReplenish, nullptr)};
        if (restore.saved)
            FOnContainerReplenish = [&added](TXML_Estimate_Document *, const QString &name) { added << name; };
        try {
            for (XmlReader::Node node = reader->next(); node != XmlReader::Node::End; node = reader->next()) {
                if (node != XmlReader::Node::StartElement)
                    continue;
                // The root's "Chapters" children; all else is passed over, but read through to the end.
                if (reader->name() == "Chapters")
                    incoming.readElement(*reader, 0);
                else
                    reader->skipElement();
            }
        } catch (const Exception &e) {
            // A file that is not well-formed is refused as a whole, whatever fault reading met first.
            if (!wellFormed(FileName))
                throw Exception(EstimateMessages::fileNotRecognised(FileName));
            throw Exception(e.message() + QLatin1Char('\n') + FileName);
        }
    }

    FChapters->Clear();
    for (auto &item : incoming.TakeAll())
        FChapters->InsertSilently(FChapters->ItemCount(), std::move(item));
    if (FOnContainerReplenish)
        for (const QString &name : added)
            FOnContainerReplenish(this, name);
}
