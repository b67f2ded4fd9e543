/* The COM types at the program's boundary, for C (C99 or later) and C++: on Windows the
 * system's own (GUID, IID, CLSID, REFIID, REFCLSID from <guiddef.h>; HRESULT a long, under the
 * guard its headers use), elsewhere the same names with the Windows layouts (32-bit results,
 * 16-byte GUIDs); the calling convention of COM methods; and a BSTR's type. */
#ifndef TAXLINK_BASE_COMTYPES_H
#define TAXLINK_BASE_COMTYPES_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#ifndef TAXLINK_COMCALL
#define TAXLINK_COMCALL __stdcall
#endif
#else
#ifndef TAXLINK_COMCALL
#define TAXLINK_COMCALL
#endif
#endif

#ifdef _WIN32
#include <guiddef.h>
/* The system's own result type, under the guard its headers use. */
#ifndef _HRESULT_DEFINED
#define _HRESULT_DEFINED
typedef long HRESULT;
#endif
/* A BSTR: UTF-16 units preceded by their byte length, pointing at the first unit. */
typedef wchar_t* TaxLinkBstr;
#else
/* Outside Windows the same names, with the Windows layouts (32-bit results, 16-byte GUIDs). */
typedef int32_t HRESULT;
typedef struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
#ifdef __cplusplus
#define REFIID const IID&
#define REFCLSID const IID&
#else
#define REFIID const IID*
#define REFCLSID const IID*
#endif
typedef uint16_t* TaxLinkBstr;
#endif

#endif /* TAXLINK_BASE_COMTYPES_H */
