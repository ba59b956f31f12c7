#pragma once

namespace testsupport
{
// Makes every X error that reaches the process-wide handler end the test program at once, with
// the failed request on stderr, as a GTK host does (Ardour quits on one). A plug-in must never
// let an error of its own X requests reach its host's handler. Traps that a test tool sets
// around its own requests still see their errors first.
void makeXErrorsFatal();
} // namespace testsupport
