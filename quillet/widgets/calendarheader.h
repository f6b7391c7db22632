#pragma once

class QCalendarWidget;

// The calendar's month bar in Chinese order, "2026年12月": the year before the month, each with its
// unit, on every page the calendar turns to (by its arrows, its month menu or a typed year).
void yearMonthHeader(QCalendarWidget* calendar);
