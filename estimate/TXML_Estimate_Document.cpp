#include "TXML_Estimate_Document.h"

#include "EstimateMessages.h"
#include "EstimateStreamWriter.h"
#include "Exception.h"
#include "RegionalSettings.h"
#include "XmlDocument.h"
#include "InputFile.h"
#include "XmlFileReader.h"

#include <QFileInfo>
#include <QStringList>
#include <optional>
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

bool TXML_Estimate_Document::CanWriteWhileFilling() const
{
    return Enabled() && FChapters->Enabled() && !holdsNestedDocument(*this);
}

void TXML_Estimate_Document::WriteToXMLWhileFilling(const QString &FileName,
                                                    const std::function<void(const ChapterFlush &flush)> &fill,
                                                    const RegionalSettings &regional)
{
    EstimateStreamWriter writer(*this, FileName, regional);
    fill([&writer](TXML_Estimate_Item *lastFinished) { writer.chapterFinished(lastFinished); });
    writer.finish();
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
    // Only a regular file is read, as price-base files are: opening a named pipe without a writer would
    // wait for one forever.
    if (!QFileInfo(FileName).isFile())
        throw Exception(EstimateMessages::fileNotRecognised(FileName));
    // Read as a stream: a tree of a large file would cost several times the file's size.
    std::optional<XmlFileReader> reader;
    try {
        reader.emplace(FileName);
        reader->next();
    } catch (const Exception &error) {
        if (error.message() == outOfMemoryMessage(FileName))
            throw;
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
            if (e.message() == outOfMemoryMessage(FileName))
                throw;
            // A file that is not well-formed is refused as a whole, whatever fault reading met first.
            if (!wellFormed(FileName))
                throw Exception(EstimateMessages::fileNotRecognised(FileName));
            throw errorInFile(e, FileName, reader->line());
        } catch (const std::bad_alloc &) {
            throw Exception(outOfMemoryMessage(FileName));
        }
    }

    FChapters->Clear();
    for (auto &item : incoming.TakeAll())
        FChapters->InsertSilently(FChapters->ItemCount(), std::move(item));
    if (FOnContainerReplenish)
        for (const QString &name : added)
            FOnContainerReplenish(this, name);
}
