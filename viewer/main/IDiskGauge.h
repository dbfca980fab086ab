// The disk gauge (slider 1134) as the housekeeping drives it: megabytes in
// use out of the disk's total.
#pragma once

class IDiskGauge {
public:
    virtual ~IDiskGauge() = default;
    virtual void SetRange(int min, int max, bool redraw) = 0;
    virtual void Repaint() = 0;
    virtual void SetPos(int pos) = 0;

protected:
    IDiskGauge() = default;
    IDiskGauge(const IDiskGauge&) = default;
    IDiskGauge& operator=(const IDiskGauge&) = default;
};
