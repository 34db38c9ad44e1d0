/*
 * Implements the base estimate item: a name with its UTF-8 form and validity flag, attribute
 * values kept by index against a shared name table, and option flags that map to and from one
 * space-separated attribute text. Setting a text attribute normalises it, while reading keeps file
 * values whole and parses option flags from them. Writing runs prepareWrite first, which checks
 * names and composes unset options attributes, then emits the attributes onto a DOM node or into a
 * stream.
 */
#include "TXML_Estimate_Item.h"

#include "CommonUtils.h"
#include "EstimateMessages.h"
#include "AttributeText.h"
#include "Exception.h"
#include "XmlNodeReader.h"

namespace {

// Controls 0-15, 30, 31, the no-break space and the degree sign become spaces (16 to 29 stay);
// the two 8-bit dash codes become a plain hyphen.
const TextNormalisation &estimateNormalisation()
{
    static const TextNormalisation rules{TCharSet().addRange(0, 15).add(30).add(31).add(160).add(176), TCharSet{150, 173}};
    return rules;
}

// Whether the "Options" text sets the flag name: the text is the name, or holds it with a space
// before or after it.
bool namesOption(QStringView text, QStringView name)
{
    // The name must touch a space on at least one side: in "AB CD" the name "CD" counts and "B"
    // does not, while "XB Y" sets "B", since one side is enough.
    if (text == name)
        return true;
    const qsizetype length = name.size();
    // Searching again from at + 1 reaches every later occurrence, so a first hit without a space
    // does not hide a later one.
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1))
        if ((at > 0 && text[at - 1] == u' ') || (at + length < text.size() && text[at + length] == u' '))
            return true;
    return false;
}

} // namespace

TXML_Estimate_Item::TXML_Estimate_Item(TXML_Estimate_Document *aDocument) : FQv_Estimate(aDocument) {}

TXML_Estimate_Item::~TXML_Estimate_Item() = default;

void TXML_Estimate_Item::InitAttributes(const TStringArray &aAttrNames, int HighIndex)
{
    InitAttributes(makeNames(aAttrNames, HighIndex));
}

void TXML_Estimate_Item::InitAttributes(TNames names)
{
    // Values are dropped because their indexes belong to the previous name table.
    FAttributes.clear();
    FAttrNames = std::move(names);
}

const Variant *TXML_Estimate_Item::FindValue(int index) const
{
    return FAttributes.find(index);
}

void TXML_Estimate_Item::StoreValue(int index, Variant value)
{
    FAttributes.store(index, std::move(value));
}

void TXML_Estimate_Item::InitOptions(const TStringArray &Names, int HighIndex)
{
    InitOptions(makeNames(Names, HighIndex));
}

void TXML_Estimate_Item::InitOptions(TNames names)
{
    FOptionsNames = std::move(names);
}

void TXML_Estimate_Item::InitKind(EstimateElement kind)
{
    // A row without option names leaves any earlier option table in place; the attribute table is
    // replaced and its values cleared.
    const EstimateElementKind &row = estimateElementKind(kind);
    InitAttributes(row.Attributes);
    if (row.Options)
        InitOptions(row.Options);
    SetCatalogueName(row);
}

void TXML_Estimate_Item::SetCatalogueName(const EstimateElementKind &kind)
{
    // Catalogue names are marked valid without a check, and their prepared UTF-8 form is reused.
    FName = kind.Element;
    FNameUtf8 = kind.ElementUtf8;
    FNameValid = true;
}

void TXML_Estimate_Item::SetName(const QString &value)
{
    FName = value;
    // A catalogue name reuses its UTF-8 form; any other is encoded and checked, and the flag
    // decides later whether prepareWrite accepts it as an element name.
    const EstimateElementKind *row = findEstimateElementKind(value);
    FNameUtf8 = row ? row->ElementUtf8 : value.toUtf8();
    FNameValid = row || isValidXmlName(value);
}

int TXML_Estimate_Item::AttributeIndex(const QString &Name) const
{
    // Without a table, or for an unknown name, the result is -1, which the range checks of
    // GetAttribute and SetAttribute turn into the index error.
    return FAttrNames ? FAttrNames->indexOf(Name) : -1;
}

int TXML_Estimate_Item::OptionIndex(const QString &Name) const
{
    return FOptionsNames ? FOptionsNames->indexOf(Name) : -1;
}

Variant TXML_Estimate_Item::GetAttribute(int Index) const
{
    if (Index < 0 || Index >= AttributeCount())
        throw Exception(EstimateMessages::indexOutOfRange());
    const Variant *value = FindValue(Index);
    // A slot never set reads as an empty Variant.
    return value ? *value : Variant();
}

void TXML_Estimate_Item::SetAttribute(int Index, const Variant &Value)
{
    if (Index < 0 || Index >= AttributeCount())
        throw Exception(EstimateMessages::indexOutOfRange());
    const Variant::Kind kind = Value.kind();
    // Only the two text kinds pass through the estimate normalisation; any other value is stored
    // as given.
    if (kind == Variant::Kind::OleText || kind == Variant::Kind::AnsiText)
        StoreValue(Index, NormalisedText(Value, estimateNormalisation()));
    else
        StoreValue(Index, Value);
}

Variant TXML_Estimate_Item::GetAttributeByName(const QString &Name) const
{
    return GetAttribute(AttributeIndex(Name));
}

void TXML_Estimate_Item::SetAttributeByName(const QString &Name, const Variant &Value)
{
    SetAttribute(AttributeIndex(Name), Value);
}

bool TXML_Estimate_Item::AttributeExists(const QString &AttributeName, bool CheckEmpty) const
{
    const int index = AttributeIndex(AttributeName);
    if (index < 0)
        return false;
    if (!CheckEmpty)
        return true;
    const Variant *value = FindValue(index);
    if (!value)
        return false;
    // With CheckEmpty, an unset slot or a null dispatch value counts as absent.
    return !(value->kind() == Variant::Kind::Dispatch && !value->asDispatch());
}

void TXML_Estimate_Item::ComposeOptions(int index)
{
    if (!FOptionsNames)
        return;
    const int count = std::min(FOptionsNames->count(), int(FOptions.size()));
    QString text;
    for (int flag = 0; flag < count; ++flag) {
        if (FOptions.test(std::size_t(flag))) {
            text += FOptionsNames->name(flag);
            text += QLatin1Char(' ');
        }
    }
    // With flags 0 and 2 set and names "A", "B", "C", the text is "A C " and is stored as "A C";
    // with no flag set nothing is stored, so the attribute stays unset and is not written.
    if (!text.isEmpty())
        StoreValue(index, Variant(trimmedControlsAndSpaces(text)));
}

void TXML_Estimate_Item::prepareWrite(bool asElement)
{
    if (FName.isEmpty())
        throw Exception(EstimateMessages::noNodeName());
    // The DOM would write any name as it is; a name XML does not allow would spoil the whole file.
    if (asElement && !FNameValid)
        throw Exception(EstimateMessages::invalidXmlName(FName));
    // Options attributes are composed only when unset, so text read from a file or set directly is
    // written as it stands.
    if (FAttrNames)
        for (int index : FAttrNames->optionsIndexes())
            if (!FindValue(index))
                ComposeOptions(index);
    // Attribute names are checked only when the table holds an invalid one, and then only for
    // slots that hold a value.
    for (const TAttributeValue &slot : FAttributes)
        if (FAttrNames->firstInvalidXmlName() >= 0 && !isValidXmlName(FAttrNames->name(slot.Index)))
            throw Exception(EstimateMessages::invalidXmlName(FAttrNames->name(slot.Index)));
}

template <typename F>
void TXML_Estimate_Item::forEachWrittenAttribute(const RegionalSettings &regional, F &&write) const
{
    // Numbers, most of what an estimate holds, and plain texts are written without a copy.
    GeneralNumberText number;
    QString made;
    for (const TAttributeValue &slot : FAttributes) {
        // A number is formatted into the local buffer; a value that is not a number, or whose text
        // holds forbidden controls, goes through the general writer instead.
        QStringView text = NumberAttributeText(slot.Value(), number, regional);
        if (text.isNull() || HasForbiddenControls(text))
            text = WrittenAttributeText(slot.Value(), made, regional);
        write(FAttrNames->utf8(slot.Index), text);
    }
}

XmlNode TXML_Estimate_Item::WriteToNode(XmlNode ParentNode, const RegionalSettings &regional)
{
    // A disabled item writes nothing and returns ParentNode unchanged.
    if (!FEnabled)
        return ParentNode;
    if (ParentNode.isNull())
        throw Exception(EstimateMessages::noParentNode());
    // A document has no element of its own: its attributes go onto ParentNode, so its name need
    // not be a valid element name.
    prepareWrite(!isDocument());
    XmlNode element = isDocument() ? ParentNode : ParentNode.appendElement(FNameUtf8.constData());
    forEachWrittenAttribute(regional, [&element](const QByteArray &name, QStringView text) {
        element.setAttribute(name.constData(), text.toString());
    });
    return element;
}

void TXML_Estimate_Item::WriteToStream(XmlStreamWriter &out, const RegionalSettings &regional)
{
    if (!FEnabled)
        return;
    WriteStartToStream(out, regional);
    WriteChildrenToStream(out, regional);
    out.endElement();
}

void TXML_Estimate_Item::WriteStartToStream(XmlStreamWriter &out, const RegionalSettings &regional)
{
    prepareWrite(true);
    out.startElement(FNameUtf8);
    forEachWrittenAttribute(regional, [&out](const QByteArray &name, QStringView text) { out.attribute(name, text); });
}

XmlNode TXML_Estimate_Item::ReadFromNode(XmlNode Node)
{
    if (Node.isNull())
        throw Exception(EstimateMessages::noNode());
    XmlNodeReader reader(Node, QString());
    // Places the reader on Node itself; a name mismatch gives a null node.
    reader.next();
    return readElement(reader, 0) ? Node : XmlNode();
}

bool TXML_Estimate_Item::readElement(XmlReader &reader, int /*depth*/)
{
    // The start is read first; skipping then consumes the whole element, matching or not, so the
    // reader ends past it either way.
    const bool read = readStart(reader);
    reader.skipElement(); // an item reads no children
    return read;
}

bool TXML_Estimate_Item::readStart(const XmlReader &reader)
{
    // Names are compared as UTF-8 bytes; a mismatch leaves the attributes untouched.
    if (reader.name() != std::string_view(FNameUtf8.constData(), std::size_t(FNameUtf8.size())))
        return false;
    ReadAttributes(reader);
    return true;
}

void TXML_Estimate_Item::ReadAttributes(const XmlReader &reader)
{
    if (!FAttrNames)
        return;
    // Clearing first makes attributes absent from the XML unset rather than left over from before.
    FAttributes.clear();
    // Values are kept whole: the 8-bit kind marks them as read from a file, no character is dropped.
    const auto store = [this](int index, QString value) {
        // An options attribute also sets the flags from its text, and the text itself is still
        // stored.
        if (FAttrNames->isOptions(index))
            ReadOptions(value);
        StoreValue(index, Variant::ansiText(std::move(value)));
    };
    const int xmlCount = reader.attributeCount();
    FAttributes.reserve(std::size_t(std::min(xmlCount, AttributeCount())));
    // Without repeated names, each XML attribute is looked up once in the table, and XML
    // attributes the table lacks are passed over.
    if (!FAttrNames->hasDuplicates()) {
        for (int j = 0; j < xmlCount; ++j) {
            const int index = FAttrNames->indexOf(reader.attributeName(j));
            if (index >= 0)
                store(index, reader.attributeValue(j));
        }
    } else {
        // Every entry of a repeated name takes the value.
        for (int i = 0; i < AttributeCount(); ++i) {
            const QByteArray &name = FAttrNames->utf8(i);
            const int j = reader.attributeIndex(std::string_view(name.constData(), std::size_t(name.size())));
            if (j >= 0)
                store(i, reader.attributeValue(j));
        }
    }
}

void TXML_Estimate_Item::ReadOptions(const QString &text)
{
    // Flags are cleared first, so a text naming no option leaves none set.
    FOptions.reset();
    if (!FOptionsNames)
        return;
    const int count = std::min(FOptionsNames->count(), int(FOptions.size()));
    for (int flag = 0; flag < count; ++flag)
        if (namesOption(text, FOptionsNames->name(flag)))
            FOptions.set(std::size_t(flag));
}
