/*
 * Lets a slider report what a reader function makes of its position, instead of the bare position.
 * setReader() installs the factory and stores the function in a child object of the slider; the
 * interface looks it up at each call, so replacing the reader takes effect at once. Values set
 * from outside are turned back into a position by searching the readings.
 */
#include "Views/Common/SliderAccessible.h"

#include "Views/Common/Accessibility.h"
#include "Views/Common/ShownValueAccessible.h"

#include <QAccessibleWidget>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// Kept on the slider, so the reading goes with it.
class ReaderHolder : public QObject {
public:
    ReaderHolder(SliderAccessible::Reader r, QSlider* slider) : QObject(slider), reader(std::move(r)) {}
    SliderAccessible::Reader reader;
};

class SliderInterface : public ShownValueAccessible {
public:
    explicit SliderInterface(QSlider* slider) : ShownValueAccessible(slider, QAccessible::Slider) {}

    QString shownText() const override { return slider() ? read(slider()->value()).text : QString(); }

    QVariant currentValue() const override { return slider() ? read(slider()->value()).value : 0.0; }
    QVariant maximumValue() const override { return slider() ? read(slider()->maximum()).value : 0.0; }
    QVariant minimumValue() const override { return slider() ? read(slider()->minimum()).value : 0.0; }
    QVariant minimumStepSize() const override
    {
        QSlider* s = slider();
        if (!s)
            return 0.0;
        const int from = s->minimum();
        // Capped at the maximum, so the reader is not asked for a position past the range, and
        // absolute, so a scale that falls as the position rises still gives a positive step.
        return std::abs(read(std::min(s->maximum(), from + s->singleStep())).value - read(from).value);
    }

    // The position whose reading is nearest, as the scale is even.
    void setCurrentValue(const QVariant& value) override
    {
        QSlider* s = slider();
        const double wanted = value.toDouble();
        if (!s || !std::isfinite(wanted))
            return;
        const double low = read(s->minimum()).value;
        const double high = read(s->maximum()).value;
        // Stays at the minimum when both ends read the same, which would otherwise divide by zero.
        // On a slider from 0 to 200 reading 0 to 100, a wanted 30 gives 0.3 and position 60; a
        // wanted value beyond either end is clamped to that end.
        int position = s->minimum();
        if (high != low)
            position = s->minimum()
                     + int(std::lround(std::clamp((wanted - low) / (high - low), 0.0, 1.0) * (s->maximum() - s->minimum())));
        // Readings may be rounded, so the two positions on either side are tried as well. A tie
        // keeps the estimate.
        int best = position;
        for (int p = std::max(s->minimum(), position - 2); p <= std::min(s->maximum(), position + 2); ++p) {
            if (std::abs(read(p).value - wanted) < std::abs(read(best).value - wanted))
                best = p;
        }
        s->setValue(best);
    }

private:
    QSlider* slider() const { return qobject_cast<QSlider*>(object()); }

    SliderAccessible::Reading read(int position) const
    {
        QSlider* s = slider();
        auto* holder = s ? s->findChild<ReaderHolder*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        // Without a usable reader the position serves as both value and text.
        if (!holder || !holder->reader)
            return {double(position), QString::number(position)};
        SliderAccessible::Reading r = holder->reader(position);
        r.text = Accessibility::readable(r.text);
        return r;
    }
};

QAccessibleInterface* sliderFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QSlider"))
        return nullptr;
    auto* slider = qobject_cast<QSlider*>(object);
    return slider ? new SliderInterface(slider) : nullptr;
}

} // namespace

namespace SliderAccessible {

void setReader(QSlider* slider, Reader reader)
{
    Accessibility::installFactory(sliderFactory);
    // The lookup takes the first holder it finds, so the old one has to go before the new one is
    // added. On the first call this deletes null, which does nothing.
    delete slider->findChild<ReaderHolder*>(QString(), Qt::FindDirectChildrenOnly);
    new ReaderHolder(std::move(reader), slider);
    // A slider read before its reading was set (its range or name told a
    // running reader) has Qt's own interface, which reads the position:
    // it makes way for one that reads the label.
    if (QAccessible::isActive()) {
        // Once the other interface is deleted, the next query builds a new one through the factory
        // installed above.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(slider);
        if (iface && !dynamic_cast<SliderInterface*>(iface))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

} // namespace SliderAccessible
