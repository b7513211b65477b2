#include "app/HelpPicture.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace spriteloom::app {

namespace {

// Where on its control a marker sits, so that it hides no caption.
enum class Anchor {
    Indicator,    // on a check box's box
    RightInside,  // inside the right end (the arrow of a combo box, the empty end of a field)
    FieldMiddle,  // an empty field, clear of its hint and of its neighbour's marker
    LeftEdge,     // across the left edge (buttons, whose captions fill the middle)
    Centre,       // a picture button
    AfterText,    // just after a label's text
};

struct MarkerPlace {
    const char* control;
    Anchor anchor;
};

// In the order of the help text's items.
constexpr MarkerPlace kMarkers[] = {
    {"ComboBox2", Anchor::RightInside},         // 1 encoding type
    {"ComboBox1", Anchor::RightInside},         // 2 DEF type
    {"Button5", Anchor::LeftEdge},              // 3 AddSeparator
    {"Button2", Anchor::LeftEdge},              // 4 ADD File
    {"CheckBox1", Anchor::Indicator},           // 5 Stretch On/Off
    {"Button3", Anchor::LeftEdge},              // 6 Cut File
    {"Button4", Anchor::LeftEdge},              // 7 Load DefList
    {"BitBtn1", Anchor::LeftEdge},              // 8 Save As DefList
    {"Button1", Anchor::LeftEdge},              // 9 Create Def File
    {"Edit3", Anchor::RightInside},             // 10 DEF file name
    {"BitBtn2", Anchor::Centre},                // 11 its browse button
    {"Edit4", Anchor::FieldMiddle},             // 12 name mask
    {"WizardButton", Anchor::LeftEdge},         // 13 Creature Wizard
    {"CheckBox2", Anchor::Indicator},           // 14 palette check
    {"ComboBox3", Anchor::RightInside},         // 15 monster type
    {"AbsoluteOffsetsLabel", Anchor::AfterText}, // 16 absolute offsets (CB5, CB6)
    {"CB2", Anchor::Indicator},                 // 17 shadow
    {"CB4", Anchor::Indicator},                 // 18 fixed size
    {"CB3", Anchor::Indicator},                 // 19 light border
};

constexpr int kRadius = 8;
constexpr int kTitleHeight = 24;

QPoint MarkerCentre(const QWidget& control, QRect r, Anchor anchor) {
    const int y = r.center().y();
    switch (anchor) {
        case Anchor::Indicator: {
            QStyleOptionButton option;
            option.initFrom(&control);
            const QRect box = control.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &control);
            return r.topLeft() + box.center() + QPoint(1, 1);  // QRect::center() rounds down
        }
        case Anchor::RightInside: return {r.right() - kRadius - 1, y};
        case Anchor::FieldMiddle: return {r.right() - 3 * kRadius, y};
        case Anchor::LeftEdge: return {r.left() + 2, y};
        case Anchor::Centre: return r.center();
        case Anchor::AfterText: {
            const auto* label = qobject_cast<const QLabel*>(&control);
            const int text = label ? label->fontMetrics().horizontalAdvance(label->text()) : r.width();
            return {r.left() + text + kRadius + 4, y};
        }
    }
    return r.center();
}

void DrawMarker(QPainter& painter, QPoint centre, int number) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor(0xd8, 0x10, 0x10));
    painter.drawEllipse(QPointF(centre), kRadius, kRadius);
    QFont font("Sans Serif", number < 10 ? 8 : 7);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(centre.x() - kRadius, centre.y() - kRadius, 2 * kRadius + 1, 2 * kRadius + 1),
                     Qt::AlignCenter, QString::number(number));
    painter.restore();
}

}  // namespace

HelpPicture RenderHelpPicture(QWidget& mainWindow, help::HelpLanguage language) {
    HelpPicture picture;
    picture.image = QImage(HelpPictureWidth, HelpPictureHeight, QImage::Format_RGB32);
    const QPalette palette = mainWindow.palette();
    picture.image.fill(palette.color(QPalette::Window));

    QPainter painter(&picture.image);
    // A title bar, so that the picture reads as the window.
    painter.fillRect(QRect(0, 0, HelpPictureWidth, kTitleHeight), palette.color(QPalette::Highlight));
    QFont titleFont = mainWindow.font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(palette.color(QPalette::HighlightedText));
    painter.drawText(QRect(8, 0, HelpPictureWidth - 16, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     mainWindow.windowTitle());

    const QPoint origin(0, kTitleHeight);
    painter.drawPixmap(origin, mainWindow.grab());

    // Beneath the window, what the numbers are.
    const int below = kTitleHeight + mainWindow.height();
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawLine(0, below, HelpPictureWidth, below);
    QFont noteFont = mainWindow.font();
    noteFont.setPointSize(9);
    painter.setFont(noteFont);
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(QRect(10, below + 10, HelpPictureShownWidth - 20, HelpPictureHeight - below - 20),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromStdString(help::PictureNote(language)));

    int number = 0;
    for (const MarkerPlace& place : kMarkers) {
        ++number;
        const QWidget* control = mainWindow.findChild<QWidget*>(place.control);
        if (!control) continue;
        const QRect r(control->mapTo(&mainWindow, QPoint(0, 0)) + origin, control->size());
        const QPoint centre = MarkerCentre(*control, r, place.anchor);
        DrawMarker(painter, centre, number);
        picture.markers.push_back({number, place.control, centre});
    }
    return picture;
}

}  // namespace spriteloom::app
