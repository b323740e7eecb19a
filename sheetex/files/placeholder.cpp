// Keeps the library non-empty until its first unit lands; remove it then.
namespace sheetex_files_placeholder {
int placeholder = 0;
}
