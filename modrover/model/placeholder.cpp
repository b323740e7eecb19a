// Keeps the library non-empty until its first unit lands; remove it then.
namespace modrover_model_placeholder {
int placeholder = 0;
}
