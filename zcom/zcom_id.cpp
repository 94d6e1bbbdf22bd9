// Text forms of identifiers and kernel addresses.
#include "zcom_id.h"

#include "zcom_string.h"

// Four 8-bit fields, high byte first: 0x0A0B0C0D gives "10-11-12-13".
void ZcomFormatId(uint32_t id, ZcomString& out) {
    out.Format("%ld-%ld-%ld-%ld", long(id >> 24), long(id >> 16 & 0xFF), long(id >> 8 & 0xFF),
               long(id & 0xFF));
}

void ZcomFormatAddress(uint32_t address, uint16_t port, ZcomString& out) {
    out.Format("%d.%d.%d.%d:%d", int(address & 0xFF), int(address >> 8 & 0xFF), int(address >> 16 & 0xFF),
               int(address >> 24), int(port));
}
