#pragma once

// Registers the administration's record-dialog page: "Профиль", the user's stored settings
// text (called from main.cpp and by the tests, before any record is edited).
void RegisterAdminRecordPages();
