/*
 * Copies settings between live Qt objects and the text keys of one IniFile section. restore()
 * loads the named values, then hands the text of each path to writePath(); save() goes the other
 * way through readPath(). Both directions try a custom handler first, then the widget names
 * handled here, then Qt's meta-properties, with fromText() and toText() converting the latter.
 * Text that restore() could not place waits in m_unresolved for save() to write back. The file,
 * section and paths must be set, and the named child objects must exist, before restore() runs;
 * the IniFile is only borrowed and has to outlive its use here.
 */
#include "platform/settings/PropStorage.h"

#include "platform/settings/IniFile.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <algorithm>

namespace vorta::settings {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The window-state names older settings files use, in their numeric order.
const QStringList& windowStateNames()
{
    // Positions are significant: windowStateText() picks names by position and applyWindowState()
    // treats position 2 as maximized, so the list can't be reordered.
    static const QStringList names{QStringLiteral("wsNormal"), QStringLiteral("wsMinimized"),
                                   QStringLiteral("wsMaximized")};
    return names;
}

// Maximized is tested before minimized because a window can carry both flags. One that was
// maximized and then minimized is therefore stored as wsMaximized and comes back maximized.
QString windowStateText(const QWidget* widget)
{
    if (widget->isMaximized())
        return windowStateNames().at(2);
    if (widget->isMinimized())
        return windowStateNames().at(1);
    return windowStateNames().at(0);
}

// Accepts a state name or its number, so "wsMaximized" and "2" both maximize. Any other number,
// and wsMinimized too, ends in the normal state; text that is neither a known name nor a number
// leaves the window untouched. Flags other than maximized and minimized, such as full screen, are
// carried over.
void applyWindowState(QWidget* widget, const QString& text)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < windowStateNames().size(); ++i) {
        if (sameName(windowStateNames().at(i), text))
            index = i;
    }
    bool ok = false;
    if (index < 0) {
        index = text.toInt(&ok);
        if (!ok)
            return;
    }
    // A window is never restored minimized: it would start out of the user's sight.
    Qt::WindowStates state = widget->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (index == 2)
        state |= Qt::WindowMaximized;
    widget->setWindowState(state);
}

// Yields 0 with ok false for text that is no integer. Negative values are accepted, since a window
// on a screen left of the primary one has a negative Left.
int numberOrMinus(const QString& text, bool* ok)
{
    return text.trimmed().toInt(ok);
}

// Geometry of a window that is not in its normal state is kept as its normal geometry.
QRect keptGeometry(const QWidget* widget)
{
    // Only a window has a separate normal geometry. The validity test falls back to the current
    // geometry when Qt has none recorded, so an empty size is not stored.
    if (widget->isWindow() && (widget->isMaximized() || widget->isMinimized()) &&
        widget->normalGeometry().isValid())
        return widget->normalGeometry();
    return widget->geometry();
}

// The position as move() takes it (a window's frame corner), of the normal geometry when the
// window is maximized or minimized.
QPoint keptPosition(const QWidget* widget)
{
    if (widget->isWindow() && (widget->isMaximized() || widget->isMinimized()) &&
        widget->normalGeometry().isValid()) {
        // normalGeometry() excludes the frame while move() includes it, so the frame's thickness
        // is taken off. With a client corner at (108,130) and pos() at (100,100) the offset is
        // (8,30), and a normal corner of (208,230) is kept as (200,200). Without this the window
        // would creep by the frame size on each save and restore.
        const QPoint frameOffset = widget->geometry().topLeft() - widget->pos();
        return widget->normalGeometry().topLeft() - frameOffset;
    }
    return widget->pos();
}

// Returns false for a name it does not handle, which sends readPath() on to the meta-properties.
// Visible is taken from isHidden(), so a child that was never hidden itself still stores "1" while
// its parent is not shown.
bool readWidgetProperty(const QWidget* widget, const QString& name, QString* text)
{
    // Pairs the frame corner with the size inside the frame, because those are what move() and
    // resize() take back in writeWidgetProperty().
    const QRect geometry(keptPosition(widget), keptGeometry(widget).size());
    if (sameName(name, u"Width"))
        *text = QString::number(geometry.width());
    else if (sameName(name, u"Height"))
        *text = QString::number(geometry.height());
    else if (sameName(name, u"Left"))
        *text = QString::number(geometry.x());
    else if (sameName(name, u"Top"))
        *text = QString::number(geometry.y());
    else if (sameName(name, u"Visible"))
        *text = widget->isHidden() ? QStringLiteral("0") : QStringLiteral("1");
    else if (sameName(name, u"WindowState"))
        *text = windowStateText(widget);
    else
        return false;
    return true;
}

// The result tells whether the name belongs to this function, not whether the value was applied.
// Bad text for a known name returns true with the widget unchanged, so writePath() does not go on
// to try a meta-property of the same name.
bool writeWidgetProperty(QWidget* widget, const QString& name, const QString& text)
{
    bool ok = false;
    if (sameName(name, u"Visible")) {
        const QVariant value = PropStorage::fromText(text, QMetaType::fromType<bool>(), &ok);
        if (ok)
            widget->setVisible(value.toBool());
        return true;
    }
    if (sameName(name, u"WindowState")) {
        applyWindowState(widget, text);
        return true;
    }
    const bool isGeometry = sameName(name, u"Width") || sameName(name, u"Height") ||
                            sameName(name, u"Left") || sameName(name, u"Top");
    if (!isGeometry)
        return false;
    const int number = numberOrMinus(text, &ok);
    if (!ok)
        return true;
    // A width or height of zero or less is ignored, while Left and Top take any integer. Each
    // branch passes the current value of the other dimension, so the four keys can arrive in any
    // order.
    if (sameName(name, u"Width") && number > 0)
        widget->resize(number, widget->height());
    else if (sameName(name, u"Height") && number > 0)
        widget->resize(widget->width(), number);
    else if (sameName(name, u"Left"))
        widget->move(number, widget->pos().y());
    else if (sameName(name, u"Top"))
        widget->move(widget->pos().x(), number);
    return true;
}

// Property names of the older settings files that Qt spells differently.
QString qtPropertyName(const QObject* object, const QString& name)
{
    // A button that is not checkable falls through and keeps the name Down, which then matches
    // Qt's own "down" property without regard to case.
    if (sameName(name, u"Down")) {
        const auto* button = qobject_cast<const QAbstractButton*>(object);
        if (button && button->isCheckable())
            return QStringLiteral("checked"); // a two-state tool button keeps its state as Down
    }
    if (sameName(name, u"Caption")) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        return widget && widget->isWindow() ? QStringLiteral("windowTitle")
                                            : QStringLiteral("text");
    }
    if (sameName(name, u"ItemIndex"))
        return QStringLiteral("currentIndex");
    if (sameName(name, u"Hint"))
        return QStringLiteral("toolTip");
    return name;
}

// Walks the properties one by one because QMetaObject::indexOfProperty() is case-sensitive and the
// paths are not. Inherited properties are included; -1 means the object has no such property.
int metaPropertyIndex(const QObject* object, const QString& name)
{
    const QString qtName = qtPropertyName(object, name);
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (sameName(QString::fromLatin1(meta->property(i).name()), qtName))
            return i;
    }
    return -1;
}

// A window restored onto a screen that is no longer there comes back on the primary one.
void keepOnScreen(QWidget* window)
{
    const QRect frame(window->pos(), window->size());
    const QList<QScreen*> screens = QGuiApplication::screens();
    // At least 50 pixels of width must overlap the usable area of a single screen. On a screen
    // 1920 wide, a window at x 1870 shows 50 pixels and stays, while one at x 1900 shows 20 and is
    // moved. A window entirely above or below the screen has an empty intersection of width 0 and
    // is moved too.
    const bool visible = std::any_of(screens.cbegin(), screens.cend(), [&](const QScreen* s) {
        return s->availableGeometry().intersected(frame).width() >= 50;
    });
    if (visible || !QGuiApplication::primaryScreen())
        return;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // boundedTo() only shrinks: a window from a larger screen is cut to the available area, a
    // smaller one keeps its size. Resizing first lets the move to the top-left corner show it
    // whole.
    window->resize(window->size().boundedTo(area.size()));
    window->move(area.topLeft());
}

QString joinNumbers(std::initializer_list<int> numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts.append(QString::number(n));
    return parts.join(u',');
}

// Sets ok only when there are exactly count parts and each is an integer; blanks around a part are
// allowed, as in "10, 20". On failure the list may have another length, so callers must test ok
// before indexing it.
QList<int> splitNumbers(const QString& text, qsizetype count, bool* ok)
{
    QList<int> numbers;
    const QStringList parts = text.split(u',');
    *ok = parts.size() == count;
    for (const QString& part : parts) {
        bool partOk = false;
        numbers.append(part.trimmed().toInt(&partOk));
        *ok = *ok && partOk;
    }
    return numbers;
}

} // namespace

// m_root is a QPointer, so it turns null if the root is destroyed while this storage lives on
// under another parent; the path functions then report their target as not found.
PropStorage::PropStorage(QObject* root, QObject* parent)
    : QObject(parent ? parent : root), m_root(root)
{
}

// Replaces the whole list but leaves the custom handlers registered. A path added earlier by
// addCustomProp() is no longer saved or restored unless it is listed again, so call this before
// addCustomProp().
void PropStorage::setStoredProps(const QStringList& paths)
{
    m_paths.clear();
    for (const QString& path : paths)
        addStoredProp(path);
}

// Blank paths and repeats that differ only in case are dropped. The first spelling stays and
// becomes the key that save() writes.
void PropStorage::addStoredProp(const QString& path)
{
    const QString trimmed = path.trimmed();
    const bool known = std::any_of(m_paths.cbegin(), m_paths.cend(),
                                   [&](const QString& p) { return sameName(p, trimmed); });
    if (!trimmed.isEmpty() && !known)
        m_paths.append(trimmed);
}

// Either function may be empty: without a getter save() does not read the path, and without a
// setter restore() ignores its text. findCustom() returns the first match, so a later registration
// of the same path does not replace the earlier one.
void PropStorage::addCustomProp(const QString& path, Getter getter, Setter setter)
{
    m_custom.append({path.trimmed(), Custom{std::move(getter), std::move(setter)}});
    addStoredProp(path);
}

void PropStorage::addStoredValue(const QString& name, const QString& defaultValue)
{
    // Declaring a known name again changes only its default; the current value stays until the
    // next restore(), which uses the new default if the key is missing.
    if (StoredValue* existing = findValue(name)) {
        existing->defaultValue = defaultValue;
        return;
    }
    // The value starts equal to the default, so storedValue() is usable before restore() has run.
    m_values.append({name.trimmed(), defaultValue, defaultValue});
}

bool PropStorage::hasStoredValue(const QString& name) const
{
    return findValue(name) != nullptr;
}

QString PropStorage::storedValue(const QString& name) const
{
    const StoredValue* value = findValue(name);
    return value ? value->value : QString();
}

// A name that was never added reads as an empty string, which is no integer, so it gives the
// fallback as well.
int PropStorage::storedIntValue(const QString& name, int fallback) const
{
    bool ok = false;
    const int number = storedValue(name).trimmed().toInt(&ok);
    return ok ? number : fallback;
}

// An unknown name is added with an empty default, so a later restore() that finds no key for it
// resets it to empty.
void PropStorage::setStoredValue(const QString& name, const QString& value)
{
    if (StoredValue* existing = findValue(name))
        existing->value = value;
    else
        m_values.append({name.trimmed(), QString(), value});
}

void PropStorage::setStoredValue(const QString& name, int value)
{
    setStoredValue(name, QString::number(value));
}

QStringList PropStorage::storedValueNames() const
{
    QStringList names;
    for (const StoredValue& value : m_values)
        names.append(value.name);
    return names;
}

// Ignores case and surrounding blanks in the name. The pointer leads into m_values, so it must not
// be kept across a call that adds a value.
PropStorage::StoredValue* PropStorage::findValue(const QString& name)
{
    for (StoredValue& value : m_values) {
        if (sameName(value.name, name.trimmed()))
            return &value;
    }
    return nullptr;
}

const PropStorage::StoredValue* PropStorage::findValue(const QString& name) const
{
    // The cast only shares the search: the non-const overload changes nothing, and the result is
    // const again for the caller.
    return const_cast<PropStorage*>(this)->findValue(name);
}

const PropStorage::Custom* PropStorage::findCustom(const QString& path) const
{
    for (const auto& entry : m_custom) {
        if (sameName(entry.first, path))
            return &entry.second;
    }
    return nullptr;
}

// Matches the root first, then searches its descendants breadth-first, one level at a time. Gives
// null when nothing matches or the root is gone.
QObject* PropStorage::findComponent(const QString& name) const
{
    if (!m_root)
        return nullptr;
    if (sameName(m_root->objectName(), name))
        return m_root;
    // Component names compare without case, as the settings files were written that way. The
    // nearest object wins: a window's own "Save" before the "Save" of a panel embedded in it.
    QList<QObject*> level = m_root->children();
    while (!level.isEmpty()) {
        QList<QObject*> next;
        for (QObject* object : std::as_const(level)) {
            // Among objects at the same depth the first in child order wins, so sibling components
            // need distinct names to be addressed reliably.
            if (sameName(object->objectName(), name))
                return object;
            next.append(object->children());
        }
        level = next;
    }
    return nullptr;
}

// Leaves text untouched when it returns false, and save() then falls back to the text kept in
// m_unresolved, if there is any.
bool PropStorage::readPath(const QString& path, QString* text) const
{
    if (const Custom* custom = findCustom(path)) {
        if (!custom->getter)
            return false;
        *text = custom->getter();
        return true;
    }
    // Splits at the first dot: "Grid.Font" means property Font of the component Grid, while
    // "Width" without a dot goes to the root.
    const qsizetype dot = path.indexOf(u'.');
    QObject* object = dot < 0 ? m_root.data() : findComponent(path.left(dot));
    const QString property = dot < 0 ? path : path.mid(dot + 1);
    if (!object)
        return false;
    // Widget names come before the meta-properties because QWidget's own "width" and "height" are
    // those of the current state, which for a maximized window would replace the normal size.
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        if (readWidgetProperty(widget, property, text))
            return true;
    }
    const int index = metaPropertyIndex(object, property);
    if (index < 0)
        return false;
    *text = toText(object->metaObject()->property(index).read(object));
    return true;
}

// False means only that no target was found, and makes restore() keep the text for the next
// save(). A target that exists but rejects the text still counts as found.
bool PropStorage::writePath(const QString& path, const QString& text)
{
    if (const Custom* custom = findCustom(path)) {
        if (custom->setter)
            custom->setter(text);
        return true;
    }
    const qsizetype dot = path.indexOf(u'.');
    QObject* object = dot < 0 ? m_root.data() : findComponent(path.left(dot));
    const QString property = dot < 0 ? path : path.mid(dot + 1);
    if (!object)
        return false;
    // Width and Height must be caught here, as Qt declares them read-only on QWidget and the check
    // further down would skip them.
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        if (writeWidgetProperty(widget, property, text))
            return true;
    }
    const int index = metaPropertyIndex(object, property);
    if (index < 0)
        return false;
    const QMetaProperty meta = object->metaObject()->property(index);
    // A read-only property counts as found, so its text is not kept and the next save() writes the
    // live value.
    if (!meta.isWritable())
        return true;
    bool ok = false;
    QVariant value;
    // Enum text is tried as key names first, with several joined by "|" for a flag type, then as a
    // plain number. The number is stored as an int, which QMetaProperty::write() accepts for
    // enums.
    if (meta.isEnumType()) {
        const QMetaEnum metaEnum = meta.enumerator();
        const QByteArray key = text.trimmed().toLatin1();
        int number = meta.isFlagType() ? metaEnum.keysToValue(key.constData(), &ok)
                                       : metaEnum.keyToValue(key.constData(), &ok);
        if (!ok)
            number = text.trimmed().toInt(&ok);
        value = number;
    } else {
        value = fromText(text, meta.metaType(), &ok);
    }
    // A value that does not parse keeps the current one, as a missing key would.
    if (ok)
        meta.write(object, value);
    return true;
}

void PropStorage::keepRootOnScreen()
{
    if (auto* window = qobject_cast<QWidget*>(m_root.data()); window && window->isWindow())
        keepOnScreen(window);
}

bool PropStorage::restore()
{
    if (!m_file || m_section.trimmed().isEmpty())
        return false;
    // Values are loaded before the properties, so setters called below already see them. Unlike a
    // property, whose missing key leaves it as it is, a value with a missing key goes back to its
    // default.
    for (StoredValue& value : m_values)
        value.value = m_file->value(m_section, value.name, value.defaultValue);
    // Only text from the latest restore may be written back; leftovers from an earlier section
    // would otherwise leak into this one.
    m_unresolved.clear();
    // The window state goes last: sizes or a move given to a maximized window would undo it.
    QStringList ordered = m_paths;
    const auto isState = [](const QString& path) {
        return path.endsWith(u"WindowState", Qt::CaseInsensitive);
    };
    // Stable, so the other paths keep their registered order. WindowState, Left, Width becomes
    // Left, Width, WindowState with firstState 2.
    const auto states = std::stable_partition(ordered.begin(), ordered.end(),
                                              [&](const QString& path) { return !isState(path); });
    const qsizetype firstState = states - ordered.begin();
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // The screen check runs after the sizes and positions but before the first window state,
        // so it corrects the normal geometry and the window is then maximized on a screen that
        // exists.
        if (i == firstState)
            keepRootOnScreen();
        const QString& path = ordered[i];
        if (!m_file->hasKey(m_section, path))
            continue;
        const QString text = m_file->value(m_section, path);
        // The key is lowered because paths compare without case; save() looks it up the same way.
        if (!writePath(path, text))
            m_unresolved.insert(path.toLower(), text);
    }
    // With no window state among the paths, or no paths at all, the loop never reaches firstState,
    // so the check is made here.
    if (firstState == ordered.size())
        keepRootOnScreen();
    emit restored();
    return true;
}

bool PropStorage::save()
{
    if (!m_file || m_section.trimmed().isEmpty())
        return false;
    // Emitted before anything is read, so a directly connected slot can still call
    // setStoredValue() and have the result saved.
    emit saving();
    for (const StoredValue& value : std::as_const(m_values))
        m_file->setValue(m_section, value.name, value.value);
    for (const QString& path : std::as_const(m_paths)) {
        QString text;
        // A path whose component does not exist now, such as a panel not yet created, gets back
        // the text found by restore(). With no such text its key is left alone.
        if (readPath(path, &text))
            m_file->setValue(m_section, path, text);
        else if (m_unresolved.contains(path.toLower()))
            m_file->setValue(m_section, path, m_unresolved.value(path.toLower()));
    }
    // With writing turned off or no file name, only the IniFile in memory is updated and that
    // counts as success; otherwise the result is that of the file write.
    if (m_writeFile && !m_file->fileName().isEmpty())
        return m_file->save();
    return true;
}

// The forms must stay readable by fromText(). They avoid the user's locale: portable key names,
// ISO dates, comma-joined integers such as "10,20,300,200" for a rectangle. Colours include alpha,
// and date-times are kept to the second, as Qt::ISODate has no milliseconds.
QString PropStorage::toText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QKeySequence:
        return value.value<QKeySequence>().toString(QKeySequence::PortableText);
    case QMetaType::QColor:
        return value.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QFont:
        return value.value<QFont>().toString();
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return joinNumbers({size.width(), size.height()});
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return joinNumbers({point.x(), point.y()});
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return joinNumbers({rect.x(), rect.y(), rect.width(), rect.height()});
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

// Callers should use the result only when ok is true, since a failed parse can still return a
// default such as 0 or an empty size. Most types ignore surrounding blanks.
QVariant PropStorage::fromText(const QString& text, QMetaType type, bool* ok)
{
    bool parsed = true;
    const QString trimmed = text.trimmed();
    QVariant result;
    switch (type.id()) {
    case QMetaType::Bool:
        if (sameName(trimmed, u"true"))
            result = true;
        else if (sameName(trimmed, u"false"))
            result = false;
        else
            result = trimmed.toInt(&parsed) != 0;
        break;
    case QMetaType::Int:
        result = trimmed.toInt(&parsed);
        break;
    case QMetaType::UInt:
        result = trimmed.toUInt(&parsed);
        break;
    case QMetaType::LongLong:
        result = trimmed.toLongLong(&parsed);
        break;
    case QMetaType::Double: {
        QString number = trimmed;
        // Accepts a decimal comma, so "2,5" gives 2.5. Grouped digits do not work: "1,234.5" turns
        // into "1.234.5" and fails.
        result = number.replace(u',', u'.').toDouble(&parsed);
        break;
    }
    case QMetaType::QString:
        // Uses the untrimmed text, because blanks at either end may be part of the string.
        result = text;
        break;
    case QMetaType::QKeySequence: {
        // A plain integer is taken as the older numeric form: "16467" is 0x4053, that is 0x4000
        // for Ctrl plus 0x53 for S, giving Ctrl+S.
        const int code = trimmed.toInt(&parsed);
        if (parsed)
            result = QVariant::fromValue(shortcutFromCode(code));
        else {
            const QKeySequence sequence =
                QKeySequence::fromString(trimmed, QKeySequence::PortableText);
            // Empty text is valid and clears the shortcut, whereas text that yields no keys, or an
            // unknown key, is refused so that the current shortcut stays.
            parsed = trimmed.isEmpty() || !sequence.isEmpty();
            for (int i = 0; i < sequence.count(); ++i)
                parsed = parsed && sequence[i].key() != Qt::Key_unknown;
            result = QVariant::fromValue(sequence);
        }
        break;
    }
    case QMetaType::QColor: {
        // Older files keep colours as numbers with red in the low byte.
        const int code = trimmed.toInt(&parsed);
        // As a number, "255" is pure red and "16711680" (0xFF0000) pure blue. Anything else goes
        // to Qt's parser, which takes names and the #AARRGGBB form written by toText().
        QColor color;
        if (parsed)
            color = QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
        else
            color = QColor::fromString(trimmed);
        // Replaces the outcome of the integer attempt, which is false for a perfectly good name or
        // hex colour.
        parsed = color.isValid();
        result = color;
        break;
    }
    case QMetaType::QFont: {
        QFont font;
        parsed = font.fromString(trimmed);
        result = font;
        break;
    }
    case QMetaType::QSize: {
        const QList<int> n = splitNumbers(trimmed, 2, &parsed);
        // Indexing is allowed only after parsed is true, which guarantees two elements; the point
        // and rectangle cases below rely on the same rule.
        result = parsed ? QSize(n[0], n[1]) : QSize();
        break;
    }
    case QMetaType::QPoint: {
        const QList<int> n = splitNumbers(trimmed, 2, &parsed);
        result = parsed ? QPoint(n[0], n[1]) : QPoint();
        break;
    }
    case QMetaType::QRect: {
        const QList<int> n = splitNumbers(trimmed, 4, &parsed);
        result = parsed ? QRect(n[0], n[1], n[2], n[3]) : QRect();
        break;
    }
    case QMetaType::QByteArray:
        result = QByteArray::fromBase64(trimmed.toLatin1());
        break;
    case QMetaType::QDate: {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        parsed = date.isValid();
        result = date;
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODate);
        parsed = dateTime.isValid();
        result = dateTime;
        break;
    }
    default: {
        // Other types go through QVariant's own conversion, and its result decides whether the
        // text counts as parsed.
        QVariant variant(text);
        parsed = variant.convert(type);
        result = variant;
        break;
    }
    }
    if (ok)
        *ok = parsed;
    return result;
}

// The low byte selects the key and three higher bits the modifiers, so 0x6053 is Ctrl+Shift+S. A
// key code with no counterpart here gives an empty sequence.
QKeySequence PropStorage::shortcutFromCode(int code)
{
    // Function keys map by offset, 0x74 being F5, and numeric keypad digits become ordinary
    // digits, 0x65 giving 5. The ranges are tested before the table, which holds only the codes
    // they leave out.
    const int vk = code & 0xFF;
    int key = 0;
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        key = vk; // digits and letters share their codes with Qt
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key_F1 + (vk - 0x70);
    else if (vk >= 0x60 && vk <= 0x69)
        key = Qt::Key_0 + (vk - 0x60);
    else {
        static const QHash<int, int> keys{
            {0x08, Qt::Key_Backspace},   {0x09, Qt::Key_Tab},       {0x0D, Qt::Key_Return},
            {0x1B, Qt::Key_Escape},      {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},
            {0x22, Qt::Key_PageDown},    {0x23, Qt::Key_End},       {0x24, Qt::Key_Home},
            {0x25, Qt::Key_Left},        {0x26, Qt::Key_Up},        {0x27, Qt::Key_Right},
            {0x28, Qt::Key_Down},        {0x2D, Qt::Key_Insert},    {0x2E, Qt::Key_Delete},
            {0x6A, Qt::Key_Asterisk},    {0x6B, Qt::Key_Plus},      {0x6D, Qt::Key_Minus},
            {0x6E, Qt::Key_Period},      {0x6F, Qt::Key_Slash},     {0xBA, Qt::Key_Semicolon},
            {0xBB, Qt::Key_Equal},       {0xBC, Qt::Key_Comma},     {0xBD, Qt::Key_Minus},
            {0xBE, Qt::Key_Period},      {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_QuoteLeft},
            {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight},
            {0xDE, Qt::Key_Apostrophe}};
        key = keys.value(vk, 0);
    }
    // Zero marks an unmapped code. Returning here keeps a value with modifier bits alone, such as
    // 0x4000, from producing a shortcut without a key.
    if (key == 0)
        return {};
    int modifiers = 0;
    if (code & 0x2000)
        modifiers |= Qt::SHIFT;
    if (code & 0x4000)
        modifiers |= Qt::CTRL;
    if (code & 0x8000)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

} // namespace vorta::settings
