/*
 * Turns repeated ticks at second 0 into a single true, using a flag.
 */
#include "viewer/main/CMinuteTick.h"

bool CMinuteTick::Tick(int second) {
    if (second == 0) {
        if (m_bMinuteDone) {
            return false;
        }
        m_bMinuteDone = true;
        return true;
    }
    m_bMinuteDone = false;
    return false;
}
