/*
 * Defines the in-memory form of an item as pairs of interface and class, so that callers work with
 * the INF types and get objects from the factories declared at the end. NovoNFItem builds a
 * TNFItem, whose constructor asks the other factories for its groups; callers then reach a group
 * through the item and fill it in place. Each getter or setter touches one field and nothing is
 * derived from another field, so different fields may be set in any order. Groups are held by
 * shared pointer, so a change made through one holder is seen by the others.
 */
#pragma once
// Item de NF: uma linha de NF_ITENS com o seu produto e os registros dos cinco
// grupos de impostos do item (NF_ITEM_ICMS, NF_ITEM_PIS, NF_ITEM_COFINS,
// NF_ITEM_IBSCBS e NF_ITEM_COMB). Como o cabeçalho (dbo.nf), só guarda valores
// e normaliza os textos na entrada; a única conferência de valor é a faixa de
// REF_NITEM (1 a 990; fora dela fica 0). Do produto só o ID vai para a
// coluna ID_PRODUTO.
//
// Um item novo já nasce com um produto vazio e com os cinco grupos (zerados),
// use ou não o imposto.
#include "masterdata/dbo.produto.h"
#include "platform/Currency.h"

#include <QString>
#include <cstdint>
#include <memory>

// Carries the ICMS figures of one item. Unlike the PIS, COFINS and IBSCBS groups, it has no CST
// member; ORIG and CSOSN_CST sit on the item itself, so code that needs them has to start from the
// item and not from this group.
class INFItemICMS {
public:
    // Lets an object be deleted through a pointer to the interface; without virtual, such a delete
    // would be undefined behaviour in C++. The other interfaces below have the same destructor for
    // the same reason.
    virtual ~INFItemICMS() = default;

    virtual Currency GetADREMICMSRET() const = 0;
    virtual int GetID() const = 0;
    // The link back to the item is only this number. No pointer leads from a group to its item,
    // and TNFItem never writes it, so giving the item an ID leaves ID_ITEM at its old value until
    // someone calls SetID_ITEM on the group.
    virtual int GetID_ITEM() const = 0;
    virtual int16_t GetMODBC() const = 0;
    virtual int16_t GetMODBCST() const = 0;
    virtual Currency GetQBCMONORET() const = 0;
    virtual Currency GetVBC() const = 0;
    virtual Currency GetPICMS() const = 0;
    virtual Currency GetVICMS() const = 0;
    virtual Currency GetPREDBC() const = 0;
    virtual Currency GetPFCP() const = 0;
    virtual Currency GetVFCP() const = 0;
    virtual Currency GetVBCFCP() const = 0;
    virtual Currency GetPMVAST() const = 0;
    virtual Currency GetPREDBCST() const = 0;
    virtual Currency GetVBCST() const = 0;
    virtual Currency GetPICMSST() const = 0;
    virtual Currency GetVICMSMONORET() const = 0;
    virtual Currency GetVICMSST() const = 0;
    virtual Currency GetVBCFCPST() const = 0;
    virtual Currency GetPFCPST() const = 0;
    virtual Currency GetVFCPST() const = 0;
    virtual Currency GetPST() const = 0;
    virtual Currency GetVBCSTRET() const = 0;
    virtual Currency GetVICMSSTRET() const = 0;
    virtual Currency GetPCREDSN() const = 0;
    virtual Currency GetVCREDICMSSN() const = 0;
    virtual Currency GetVICMSSUBSTITUTO() const = 0;

    // Each setter stands alone. Setting VBC to 100 and PICMS to 18 leaves VICMS at whatever it
    // was, so the caller works out and stores every amount, and stores it again after changing one
    // of the figures behind it.
    virtual void SetADREMICMSRET(Currency valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetID_ITEM(int valor) = 0;
    // The parameter is 16 bits wide, so a larger int is narrowed at the call, before the setter
    // sees it: on two's complement platforms 40000 arrives as -25536. A range check therefore has
    // to happen in the caller, on the wider value.
    virtual void SetMODBC(int16_t valor) = 0;
    virtual void SetMODBCST(int16_t valor) = 0;
    virtual void SetQBCMONORET(Currency valor) = 0;
    virtual void SetVBC(Currency valor) = 0;
    virtual void SetPICMS(Currency valor) = 0;
    virtual void SetVICMS(Currency valor) = 0;
    virtual void SetPREDBC(Currency valor) = 0;
    virtual void SetPFCP(Currency valor) = 0;
    virtual void SetVFCP(Currency valor) = 0;
    virtual void SetVBCFCP(Currency valor) = 0;
    virtual void SetPMVAST(Currency valor) = 0;
    virtual void SetPREDBCST(Currency valor) = 0;
    virtual void SetVBCST(Currency valor) = 0;
    virtual void SetPICMSST(Currency valor) = 0;
    virtual void SetVICMSMONORET(Currency valor) = 0;
    virtual void SetVICMSST(Currency valor) = 0;
    virtual void SetVBCFCPST(Currency valor) = 0;
    virtual void SetPFCPST(Currency valor) = 0;
    virtual void SetVFCPST(Currency valor) = 0;
    virtual void SetPST(Currency valor) = 0;
    virtual void SetVBCSTRET(Currency valor) = 0;
    virtual void SetVICMSSTRET(Currency valor) = 0;
    virtual void SetPCREDSN(Currency valor) = 0;
    virtual void SetVCREDICMSSN(Currency valor) = 0;
    virtual void SetVICMSSUBSTITUTO(Currency valor) = 0;
};

// Plain storage behind INFItemICMS: the setters assign their argument unchanged, so negative or
// inconsistent numbers are kept as given. A new column needs matching edits in three places: the
// pure methods above, the overrides here and the field below. If only the interface is extended,
// this class becomes abstract and NovoNFItemICMS stops compiling.
class TNFItemICMS final : public INFItemICMS {
public:
    Currency GetADREMICMSRET() const override { return FADREMICMSRET; }
    int GetID() const override { return FID; }
    int GetID_ITEM() const override { return FID_ITEM; }
    int16_t GetMODBC() const override { return FMODBC; }
    int16_t GetMODBCST() const override { return FMODBCST; }
    Currency GetQBCMONORET() const override { return FQBCMONORET; }
    Currency GetVBC() const override { return FVBC; }
    Currency GetPICMS() const override { return FPICMS; }
    Currency GetVICMS() const override { return FVICMS; }
    Currency GetPREDBC() const override { return FPREDBC; }
    Currency GetPFCP() const override { return FPFCP; }
    Currency GetVFCP() const override { return FVFCP; }
    Currency GetVBCFCP() const override { return FVBCFCP; }
    Currency GetPMVAST() const override { return FPMVAST; }
    Currency GetPREDBCST() const override { return FPREDBCST; }
    Currency GetVBCST() const override { return FVBCST; }
    Currency GetPICMSST() const override { return FPICMSST; }
    Currency GetVICMSMONORET() const override { return FVICMSMONORET; }
    Currency GetVICMSST() const override { return FVICMSST; }
    Currency GetVBCFCPST() const override { return FVBCFCPST; }
    Currency GetPFCPST() const override { return FPFCPST; }
    Currency GetVFCPST() const override { return FVFCPST; }
    Currency GetPST() const override { return FPST; }
    Currency GetVBCSTRET() const override { return FVBCSTRET; }
    Currency GetVICMSSTRET() const override { return FVICMSSTRET; }
    Currency GetPCREDSN() const override { return FPCREDSN; }
    Currency GetVCREDICMSSN() const override { return FVCREDICMSSN; }
    Currency GetVICMSSUBSTITUTO() const override { return FVICMSSUBSTITUTO; }

    // The override keyword makes the compiler reject a setter whose signature drifts from the
    // interface, for example one that takes int where the interface says int16_t. Change both
    // declarations together.
    void SetADREMICMSRET(Currency valor) override { FADREMICMSRET = valor; }
    void SetID(int valor) override { FID = valor; }
    void SetID_ITEM(int valor) override { FID_ITEM = valor; }
    void SetMODBC(int16_t valor) override { FMODBC = valor; }
    void SetMODBCST(int16_t valor) override { FMODBCST = valor; }
    void SetQBCMONORET(Currency valor) override { FQBCMONORET = valor; }
    void SetVBC(Currency valor) override { FVBC = valor; }
    void SetPICMS(Currency valor) override { FPICMS = valor; }
    void SetVICMS(Currency valor) override { FVICMS = valor; }
    void SetPREDBC(Currency valor) override { FPREDBC = valor; }
    void SetPFCP(Currency valor) override { FPFCP = valor; }
    void SetVFCP(Currency valor) override { FVFCP = valor; }
    void SetVBCFCP(Currency valor) override { FVBCFCP = valor; }
    void SetPMVAST(Currency valor) override { FPMVAST = valor; }
    void SetPREDBCST(Currency valor) override { FPREDBCST = valor; }
    void SetVBCST(Currency valor) override { FVBCST = valor; }
    void SetPICMSST(Currency valor) override { FPICMSST = valor; }
    void SetVICMSMONORET(Currency valor) override { FVICMSMONORET = valor; }
    void SetVICMSST(Currency valor) override { FVICMSST = valor; }
    void SetVBCFCPST(Currency valor) override { FVBCFCPST = valor; }
    void SetPFCPST(Currency valor) override { FPFCPST = valor; }
    void SetVFCPST(Currency valor) override { FVFCPST = valor; }
    void SetPST(Currency valor) override { FPST = valor; }
    void SetVBCSTRET(Currency valor) override { FVBCSTRET = valor; }
    void SetVICMSSTRET(Currency valor) override { FVICMSSTRET = valor; }
    void SetPCREDSN(Currency valor) override { FPCREDSN = valor; }
    void SetVCREDICMSSN(Currency valor) override { FVCREDICMSSN = valor; }
    void SetVICMSSUBSTITUTO(Currency valor) override { FVICMSSUBSTITUTO = valor; }

private:
    // The Currency members have no initializer, so their starting value comes from the Currency
    // type itself. The integers are set to 0 explicitly because a built-in type has no constructor
    // that would do it for them.
    Currency FADREMICMSRET;
    int FID = 0;
    int FID_ITEM = 0;
    // 0 is both the starting value and a value that a caller may store, so a reader can't tell an
    // unset MODBC or MODBCST from one that was set to 0 on purpose.
    int16_t FMODBC = 0;
    int16_t FMODBCST = 0;
    Currency FQBCMONORET;
    Currency FVBC;
    Currency FPICMS;
    Currency FVICMS;
    Currency FPREDBC;
    Currency FPFCP;
    Currency FVFCP;
    Currency FVBCFCP;
    Currency FPMVAST;
    Currency FPREDBCST;
    Currency FVBCST;
    Currency FPICMSST;
    Currency FVICMSMONORET;
    Currency FVICMSST;
    Currency FVBCFCPST;
    Currency FPFCPST;
    Currency FVFCPST;
    Currency FPST;
    Currency FVBCSTRET;
    Currency FVICMSSTRET;
    Currency FPCREDSN;
    Currency FVCREDICMSSN;
    Currency FVICMSSUBSTITUTO;
};

// Nothing here chooses between VBC with PPIS and QBCPROD with VALIQPROD: all four are stored side
// by side, and setting one pair doesn't clear the other. A caller that moves from one pair to the
// other has to zero the old figures itself if they are no longer wanted.
class INFItemPIS {
public:
    virtual ~INFItemPIS() = default;

    virtual int GetID() const = 0;
    virtual int GetID_ITEM() const = 0;
    // Being a number, CST keeps no leading zeros: a code written 01 is held as 1, so any padding
    // that a text output needs has to be added by the code that reads it.
    virtual int16_t GetCST() const = 0;
    virtual Currency GetVBC() const = 0;
    virtual Currency GetPPIS() const = 0;
    virtual Currency GetVPIS() const = 0;
    virtual Currency GetQBCPROD() const = 0;
    virtual Currency GetVALIQPROD() const = 0;

    virtual void SetID(int valor) = 0;
    virtual void SetID_ITEM(int valor) = 0;
    virtual void SetCST(int16_t valor) = 0;
    virtual void SetVBC(Currency valor) = 0;
    virtual void SetPPIS(Currency valor) = 0;
    virtual void SetVPIS(Currency valor) = 0;
    virtual void SetQBCPROD(Currency valor) = 0;
    virtual void SetVALIQPROD(Currency valor) = 0;
};

// All members are plain values, so copying a TNFItemPIS gives an independent record, with ID and
// ID_ITEM copied too. A copy that is meant to become a new row needs both numbers set again.
class TNFItemPIS final : public INFItemPIS {
public:
    int GetID() const override { return FID; }
    int GetID_ITEM() const override { return FID_ITEM; }
    int16_t GetCST() const override { return FCST; }
    Currency GetVBC() const override { return FVBC; }
    Currency GetPPIS() const override { return FPPIS; }
    Currency GetVPIS() const override { return FVPIS; }
    Currency GetQBCPROD() const override { return FQBCPROD; }
    Currency GetVALIQPROD() const override { return FVALIQPROD; }

    // Accepts any int, including zero and negatives. Duplicates aren't noticed either, since a
    // record knows nothing of the others; keeping IDs unique is up to the caller.
    void SetID(int valor) override { FID = valor; }
    void SetID_ITEM(int valor) override { FID_ITEM = valor; }
    void SetCST(int16_t valor) override { FCST = valor; }
    void SetVBC(Currency valor) override { FVBC = valor; }
    void SetPPIS(Currency valor) override { FPPIS = valor; }
    void SetVPIS(Currency valor) override { FVPIS = valor; }
    void SetQBCPROD(Currency valor) override { FQBCPROD = valor; }
    void SetVALIQPROD(Currency valor) override { FVALIQPROD = valor; }

private:
    // Both numbers stay 0 until they are set from outside; neither the factory nor the item's
    // constructor assigns them.
    int FID = 0;
    int FID_ITEM = 0;
    int16_t FCST = 0;
    Currency FVBC;
    Currency FPPIS;
    Currency FVPIS;
    Currency FQBCPROD;
    Currency FVALIQPROD;
};

// Has the same shape as INFItemPIS, with PCOFINS and VCOFINS in place of PPIS and VPIS, yet the
// two interfaces share no base class. A PIS record can't be passed where a COFINS one is expected,
// which guards against swapping them, but code that serves both needs two versions. A change to
// the common columns has to be made in both.
class INFItemCOFINS {
public:
    virtual ~INFItemCOFINS() = default;

    virtual int GetID() const = 0;
    virtual int GetID_ITEM() const = 0;
    virtual int16_t GetCST() const = 0;
    virtual Currency GetVBC() const = 0;
    virtual Currency GetPCOFINS() const = 0;
    virtual Currency GetVCOFINS() const = 0;
    virtual Currency GetQBCPROD() const = 0;
    virtual Currency GetVALIQPROD() const = 0;

    virtual void SetID(int valor) = 0;
    virtual void SetID_ITEM(int valor) = 0;
    virtual void SetCST(int16_t valor) = 0;
    virtual void SetVBC(Currency valor) = 0;
    virtual void SetPCOFINS(Currency valor) = 0;
    virtual void SetVCOFINS(Currency valor) = 0;
    virtual void SetQBCPROD(Currency valor) = 0;
    virtual void SetVALIQPROD(Currency valor) = 0;
};

// CST, VBC, QBCPROD and VALIQPROD have the same names as in TNFItemPIS but separate storage.
// Setting CST here doesn't reach the PIS record, so a caller sets both even when the values are
// equal.
class TNFItemCOFINS final : public INFItemCOFINS {
public:
    int GetID() const override { return FID; }
    int GetID_ITEM() const override { return FID_ITEM; }
    int16_t GetCST() const override { return FCST; }
    Currency GetVBC() const override { return FVBC; }
    Currency GetPCOFINS() const override { return FPCOFINS; }
    Currency GetVCOFINS() const override { return FVCOFINS; }
    Currency GetQBCPROD() const override { return FQBCPROD; }
    Currency GetVALIQPROD() const override { return FVALIQPROD; }

    void SetID(int valor) override { FID = valor; }
    void SetID_ITEM(int valor) override { FID_ITEM = valor; }
    void SetCST(int16_t valor) override { FCST = valor; }
    void SetVBC(Currency valor) override { FVBC = valor; }
    void SetPCOFINS(Currency valor) override { FPCOFINS = valor; }
    void SetVCOFINS(Currency valor) override { FVCOFINS = valor; }
    void SetQBCPROD(Currency valor) override { FQBCPROD = valor; }
    void SetVALIQPROD(Currency valor) override { FVALIQPROD = valor; }

private:
    int FID = 0;
    int FID_ITEM = 0;
    int16_t FCST = 0;
    Currency FVBC;
    Currency FPCOFINS;
    Currency FVCOFINS;
    Currency FQBCPROD;
    Currency FVALIQPROD;
};

// Joins two sets of figures in one record: the members with the IS_ prefix have their own CST,
// CCLASSTRIB, VBC, rate and amount, apart from the unprefixed ones. SetCST and SetIS_CST take the
// same type, as do the other pairs, so the compiler won't notice if one is called in place of the
// other.
class INFItemIBSCBS {
public:
    virtual ~INFItemIBSCBS() = default;

    virtual int GetID() const = 0;
    virtual int GetID_ITEM() const = 0;
    virtual int16_t GetCST() const = 0;
    // Kept as text, unlike CST, so comparisons are string comparisons: "1" and "000001" are
    // different values. The QString is returned by value and changing it doesn't alter the record;
    // Qt shares the character data until one side is written, which keeps the copy cheap.
    virtual QString GetCCLASSTRIB() const = 0;
    virtual Currency GetVBC() const = 0;
    virtual Currency GetPIBSUF() const = 0;
    virtual Currency GetVIBSUF() const = 0;
    virtual Currency GetPIBSMUN() const = 0;
    virtual Currency GetVIBSMUN() const = 0;
    // Stored next to VIBSUF and VIBSMUN, not computed from them. With VIBSUF at 7 and VIBSMUN at
    // 3, a new record still returns its starting VIBS until SetVIBS is called, and later changes
    // to the two parts don't reach it.
    virtual Currency GetVIBS() const = 0;
    virtual Currency GetPCBS() const = 0;
    virtual Currency GetVCBS() const = 0;
    virtual Currency GetPRED_IBS() const = 0;
    // The three PALIQEFET values are inputs like the others. Changing PIBSUF or PRED_IBS leaves
    // PALIQEFET_IBSUF as it was, so the caller has to refresh it in the same step or the record
    // will hold figures that don't agree.
    virtual Currency GetPALIQEFET_IBSUF() const = 0;
    virtual Currency GetPALIQEFET_IBSMUN() const = 0;
    virtual Currency GetPRED_CBS() const = 0;
    virtual Currency GetPALIQEFET_CBS() const = 0;
    virtual int16_t GetIS_CST() const = 0;
    virtual QString GetIS_CCLASSTRIB() const = 0;
    virtual Currency GetIS_VBC() const = 0;
    virtual Currency GetIS_PALIQ() const = 0;
    virtual Currency GetIS_VALOR() const = 0;

    virtual void SetID(int valor) = 0;
    virtual void SetID_ITEM(int valor) = 0;
    virtual void SetCST(int16_t valor) = 0;
    virtual void SetCCLASSTRIB(const QString& valor) = 0;
    virtual void SetVBC(Currency valor) = 0;
    virtual void SetPIBSUF(Currency valor) = 0;
    virtual void SetVIBSUF(Currency valor) = 0;
    virtual void SetPIBSMUN(Currency valor) = 0;
    virtual void SetVIBSMUN(Currency valor) = 0;
    virtual void SetVIBS(Currency valor) = 0;
    virtual void SetPCBS(Currency valor) = 0;
    virtual void SetVCBS(Currency valor) = 0;
    virtual void SetPRED_IBS(Currency valor) = 0;
    virtual void SetPALIQEFET_IBSUF(Currency valor) = 0;
    virtual void SetPALIQEFET_IBSMUN(Currency valor) = 0;
    virtual void SetPRED_CBS(Currency valor) = 0;
    virtual void SetPALIQEFET_CBS(Currency valor) = 0;
    virtual void SetIS_CST(int16_t valor) = 0;
    virtual void SetIS_CCLASSTRIB(const QString& valor) = 0;
    virtual void SetIS_VBC(Currency valor) = 0;
    virtual void SetIS_PALIQ(Currency valor) = 0;
    virtual void SetIS_VALOR(Currency valor) = 0;
};

// The numeric accessors are inline and store what they get. The two text setters are only declared
// here and have their bodies in the source file, because they call Texto; this way the header
// doesn't have to include the text helpers.
class TNFItemIBSCBS final : public INFItemIBSCBS {
public:
    int GetID() const override { return FID; }
    int GetID_ITEM() const override { return FID_ITEM; }
    int16_t GetCST() const override { return FCST; }
    QString GetCCLASSTRIB() const override { return FCCLASSTRIB; }
    Currency GetVBC() const override { return FVBC; }
    Currency GetPIBSUF() const override { return FPIBSUF; }
    Currency GetVIBSUF() const override { return FVIBSUF; }
    Currency GetPIBSMUN() const override { return FPIBSMUN; }
    Currency GetVIBSMUN() const override { return FVIBSMUN; }
    Currency GetVIBS() const override { return FVIBS; }
    Currency GetPCBS() const override { return FPCBS; }
    Currency GetVCBS() const override { return FVCBS; }
    Currency GetPRED_IBS() const override { return FPRED_IBS; }
    Currency GetPALIQEFET_IBSUF() const override { return FPALIQEFET_IBSUF; }
    Currency GetPALIQEFET_IBSMUN() const override { return FPALIQEFET_IBSMUN; }
    Currency GetPRED_CBS() const override { return FPRED_CBS; }
    Currency GetPALIQEFET_CBS() const override { return FPALIQEFET_CBS; }
    int16_t GetIS_CST() const override { return FIS_CST; }
    QString GetIS_CCLASSTRIB() const override { return FIS_CCLASSTRIB; }
    Currency GetIS_VBC() const override { return FIS_VBC; }
    Currency GetIS_PALIQ() const override { return FIS_PALIQ; }
    Currency GetIS_VALOR() const override { return FIS_VALOR; }

    void SetID(int valor) override { FID = valor; }
    void SetID_ITEM(int valor) override { FID_ITEM = valor; }
    void SetCST(int16_t valor) override { FCST = valor; }
    // The text passes through Texto before it is stored, so what GetCCLASSTRIB returns may differ
    // from what was passed in. Code that needs the stored form, for a comparison or a key, has to
    // read it back. The same goes for the other text setters of this header.
    void SetCCLASSTRIB(const QString& valor) override;
    void SetVBC(Currency valor) override { FVBC = valor; }
    void SetPIBSUF(Currency valor) override { FPIBSUF = valor; }
    void SetVIBSUF(Currency valor) override { FVIBSUF = valor; }
    void SetPIBSMUN(Currency valor) override { FPIBSMUN = valor; }
    void SetVIBSMUN(Currency valor) override { FVIBSMUN = valor; }
    void SetVIBS(Currency valor) override { FVIBS = valor; }
    void SetPCBS(Currency valor) override { FPCBS = valor; }
    void SetVCBS(Currency valor) override { FVCBS = valor; }
    void SetPRED_IBS(Currency valor) override { FPRED_IBS = valor; }
    void SetPALIQEFET_IBSUF(Currency valor) override { FPALIQEFET_IBSUF = valor; }
    void SetPALIQEFET_IBSMUN(Currency valor) override { FPALIQEFET_IBSMUN = valor; }
    void SetPRED_CBS(Currency valor) override { FPRED_CBS = valor; }
    void SetPALIQEFET_CBS(Currency valor) override { FPALIQEFET_CBS = valor; }
    void SetIS_CST(int16_t valor) override { FIS_CST = valor; }
    // Follows the same path as SetCCLASSTRIB, with the same 6 as the second argument. The number
    // is written separately in each setter, so changing one doesn't change the other.
    void SetIS_CCLASSTRIB(const QString& valor) override;
    void SetIS_VBC(Currency valor) override { FIS_VBC = valor; }
    void SetIS_PALIQ(Currency valor) override { FIS_PALIQ = valor; }
    void SetIS_VALOR(Currency valor) override { FIS_VALOR = valor; }

private:
    int FID = 0;
    int FID_ITEM = 0;
    int16_t FCST = 0;
    QString FCCLASSTRIB;
    Currency FVBC;
    Currency FPIBSUF;
    Currency FVIBSUF;
    Currency FPIBSMUN;
    Currency FVIBSMUN;
    Currency FVIBS;
    Currency FPCBS;
    Currency FVCBS;
    Currency FPRED_IBS;
    Currency FPALIQEFET_IBSUF;
    Currency FPALIQEFET_IBSMUN;
    Currency FPRED_CBS;
    Currency FPALIQEFET_CBS;
    int16_t FIS_CST = 0;
    QString FIS_CCLASSTRIB;
    Currency FIS_VBC;
    Currency FIS_PALIQ;
    Currency FIS_VALOR;
};

// No flag says whether this group was filled in, and a non-null pointer doesn't tell either,
// because a new item already has one. A reader has to judge from the values: an untouched record
// has CPRODANP at 0 and an empty DESCANP.
class INFItemComb {
public:
    virtual ~INFItemComb() = default;

    virtual int GetID() const = 0;
    virtual int GetID_ITEM() const = 0;
    virtual int GetCPRODANP() const = 0;
    virtual QString GetDESCANP() const = 0;
    virtual Currency GetPGLP() const = 0;
    virtual Currency GetPGNN() const = 0;
    virtual Currency GetPGNI() const = 0;
    virtual Currency GetVPART() const = 0;
    virtual Currency GetPBIO() const = 0;
    virtual QString GetCODIF() const = 0;
    virtual Currency GetQTEMP() const = 0;
    virtual QString GetUFCONS() const = 0;
    // The three CIDE_ values share the record with the rest but are stored just as independently.
    // Setting CIDE_QBCPROD to 10 and CIDE_VALIQPROD to 2 doesn't put 20 in CIDE_VCIDE; the caller
    // has to do that.
    virtual Currency GetCIDE_QBCPROD() const = 0;
    virtual Currency GetCIDE_VALIQPROD() const = 0;
    virtual Currency GetCIDE_VCIDE() const = 0;

    virtual void SetID(int valor) = 0;
    virtual void SetID_ITEM(int valor) = 0;
    virtual void SetCPRODANP(int valor) = 0;
    virtual void SetDESCANP(const QString& valor) = 0;
    virtual void SetPGLP(Currency valor) = 0;
    virtual void SetPGNN(Currency valor) = 0;
    virtual void SetPGNI(Currency valor) = 0;
    virtual void SetVPART(Currency valor) = 0;
    virtual void SetPBIO(Currency valor) = 0;
    virtual void SetCODIF(const QString& valor) = 0;
    virtual void SetQTEMP(Currency valor) = 0;
    virtual void SetUFCONS(const QString& valor) = 0;
    virtual void SetCIDE_QBCPROD(Currency valor) = 0;
    virtual void SetCIDE_VALIQPROD(Currency valor) = 0;
    virtual void SetCIDE_VCIDE(Currency valor) = 0;
};

// PGLP, PGNN and PGNI are stored one by one, with no check of their sign or their sum, so a rule
// that binds them together has to be applied before the record is filled.
class TNFItemComb final : public INFItemComb {
public:
    int GetID() const override { return FID; }
    int GetID_ITEM() const override { return FID_ITEM; }
    int GetCPRODANP() const override { return FCPRODANP; }
    QString GetDESCANP() const override { return FDESCANP; }
    Currency GetPGLP() const override { return FPGLP; }
    Currency GetPGNN() const override { return FPGNN; }
    Currency GetPGNI() const override { return FPGNI; }
    Currency GetVPART() const override { return FVPART; }
    Currency GetPBIO() const override { return FPBIO; }
    QString GetCODIF() const override { return FCODIF; }
    Currency GetQTEMP() const override { return FQTEMP; }
    QString GetUFCONS() const override { return FUFCONS; }
    Currency GetCIDE_QBCPROD() const override { return FCIDE_QBCPROD; }
    Currency GetCIDE_VALIQPROD() const override { return FCIDE_VALIQPROD; }
    Currency GetCIDE_VCIDE() const override { return FCIDE_VCIDE; }

    void SetID(int valor) override { FID = valor; }
    void SetID_ITEM(int valor) override { FID_ITEM = valor; }
    void SetCPRODANP(int valor) override { FCPRODANP = valor; }
    // DESCANP, CODIF and UFCONS are the text members of this group. Their setters take a const
    // reference and leave the caller's string untouched; only the copy that is stored gets
    // normalized.
    void SetDESCANP(const QString& valor) override;
    void SetPGLP(Currency valor) override { FPGLP = valor; }
    void SetPGNN(Currency valor) override { FPGNN = valor; }
    void SetPGNI(Currency valor) override { FPGNI = valor; }
    void SetVPART(Currency valor) override { FVPART = valor; }
    void SetPBIO(Currency valor) override { FPBIO = valor; }
    void SetCODIF(const QString& valor) override;
    void SetQTEMP(Currency valor) override { FQTEMP = valor; }
    void SetUFCONS(const QString& valor) override;
    void SetCIDE_QBCPROD(Currency valor) override { FCIDE_QBCPROD = valor; }
    void SetCIDE_VALIQPROD(Currency valor) override { FCIDE_VALIQPROD = valor; }
    void SetCIDE_VCIDE(Currency valor) override { FCIDE_VCIDE = valor; }

private:
    int FID = 0;
    int FID_ITEM = 0;
    int FCPRODANP = 0;
    // A default QString is both null and empty, while a string set later can be empty without
    // being null. To test whether a text was filled in, use isEmpty, since isNull tells these two
    // cases apart.
    QString FDESCANP;
    Currency FPGLP;
    Currency FPGNN;
    Currency FPGNI;
    Currency FVPART;
    Currency FPBIO;
    QString FCODIF;
    Currency FQTEMP;
    QString FUFCONS;
    Currency FCIDE_QBCPROD;
    Currency FCIDE_VALIQPROD;
    Currency FCIDE_VCIDE;
};

// IPI has no record of its own: its five values sit directly on the item under the IPI_ prefix.
// Code that goes through the tax groups has to treat IPI separately, and replacing a group never
// changes it.
class INFItem {
public:
    virtual ~INFItem() = default;

    // ID, ID_NF and ID_TRIB are plain numbers with no object behind them in this interface.
    // Setting one loads nothing and checks nothing, and a new ID isn't passed on to the ID_ITEM of
    // the groups.
    virtual int GetID() const = 0;
    virtual int GetID_NF() const = 0;
    virtual int GetID_TRIB() const = 0;
    // NITEM is stored as given, without the range rule that REF_NITEM has, and the two are never
    // compared. Items don't know each other, so two of them can carry the same NITEM; the code
    // that builds the list has to number them.
    virtual int GetNITEM() const = 0;
    virtual int GetNITEMPED() const = 0;
    virtual int GetREF_NITEM() const = 0;
    virtual QString GetCPROD() const = 0;
    virtual QString GetCEAN() const = 0;
    virtual QString GetCBARRA() const = 0;
    virtual QString GetXPROD() const = 0;
    virtual QString GetNCM() const = 0;
    virtual QString GetCEST() const = 0;
    virtual QString GetCBENEF() const = 0;
    virtual QString GetCFOP() const = 0;
    virtual QString GetUCOM() const = 0;
    virtual Currency GetQCOM() const = 0;
    virtual Currency GetVUNCOM() const = 0;
    // CEANTRIB, UTRIB, QTRIB and VUNTRIB are separate from CEAN, UCOM, QCOM and VUNCOM, and no
    // value falls back from one set to the other. When both sets are equal, the caller still has
    // to fill both, or the second stays at its starting values.
    virtual QString GetCEANTRIB() const = 0;
    virtual QString GetUTRIB() const = 0;
    virtual Currency GetQTRIB() const = 0;
    virtual Currency GetVUNTRIB() const = 0;
    // Not recomputed from quantity and price: on a new item, QCOM at 3 and VUNCOM at 2.50 leave
    // VPROD at its starting value until SetVPROD(7.50) is called. VDESC, VFRETE, VSEG and VOUTRO
    // are also just stored and don't move VPROD.
    virtual Currency GetVPROD() const = 0;
    virtual Currency GetVDESC() const = 0;
    virtual Currency GetVFRETE() const = 0;
    virtual Currency GetVSEG() const = 0;
    virtual Currency GetVOUTRO() const = 0;
    virtual int16_t GetINDTOT() const = 0;
    virtual QString GetXPED() const = 0;
    virtual QString GetINFADPROD() const = 0;
    virtual int16_t GetORIG() const = 0;
    // This is an int, while ORIG and IPI_CST are int16_t, so copying it into a 16-bit variable can
    // narrow it. The name covers two codes, and nothing in the item records which of them the
    // number is.
    virtual int GetCSOSN_CST() const = 0;
    virtual int16_t GetIPI_CST() const = 0;
    virtual QString GetIPI_CENQ() const = 0;
    virtual Currency GetIPI_PORCENT() const = 0;
    virtual Currency GetIPI_VBC() const = 0;
    virtual Currency GetIPI_VALOR() const = 0;

    virtual void SetID(int valor) = 0;
    virtual void SetID_NF(int valor) = 0;
    virtual void SetID_TRIB(int valor) = 0;
    virtual void SetNITEM(int valor) = 0;
    virtual void SetNITEMPED(int valor) = 0;
    virtual void SetREF_NITEM(int valor) = 0;
    virtual void SetCPROD(const QString& valor) = 0;
    virtual void SetCEAN(const QString& valor) = 0;
    virtual void SetCBARRA(const QString& valor) = 0;
    virtual void SetXPROD(const QString& valor) = 0;
    virtual void SetNCM(const QString& valor) = 0;
    virtual void SetCEST(const QString& valor) = 0;
    virtual void SetCBENEF(const QString& valor) = 0;
    virtual void SetCFOP(const QString& valor) = 0;
    virtual void SetUCOM(const QString& valor) = 0;
    virtual void SetQCOM(Currency valor) = 0;
    virtual void SetVUNCOM(Currency valor) = 0;
    virtual void SetCEANTRIB(const QString& valor) = 0;
    virtual void SetUTRIB(const QString& valor) = 0;
    virtual void SetQTRIB(Currency valor) = 0;
    virtual void SetVUNTRIB(Currency valor) = 0;
    virtual void SetVPROD(Currency valor) = 0;
    virtual void SetVDESC(Currency valor) = 0;
    virtual void SetVFRETE(Currency valor) = 0;
    virtual void SetVSEG(Currency valor) = 0;
    virtual void SetVOUTRO(Currency valor) = 0;
    virtual void SetINDTOT(int16_t valor) = 0;
    virtual void SetXPED(const QString& valor) = 0;
    virtual void SetINFADPROD(const QString& valor) = 0;
    virtual void SetORIG(int16_t valor) = 0;
    virtual void SetCSOSN_CST(int valor) = 0;
    virtual void SetIPI_CST(int16_t valor) = 0;
    virtual void SetIPI_CENQ(const QString& valor) = 0;
    virtual void SetIPI_PORCENT(Currency valor) = 0;
    virtual void SetIPI_VBC(Currency valor) = 0;
    virtual void SetIPI_VALOR(Currency valor) = 0;

    // Sub-registros: o getter devolve o próprio objeto que o item guarda (não
    // uma cópia); o setter troca a referência (vazia é aceita).
    virtual std::shared_ptr<IProduto> GetProduto() const = 0;
    // The method is const, but the pointer leads to a group that can be changed, so code that
    // holds only a const item can still alter its taxes. Constness protects which record the item
    // points to, not what is in it.
    virtual std::shared_ptr<INFItemICMS> GetICMS() const = 0;
    virtual std::shared_ptr<INFItemPIS> GetPIS() const = 0;
    virtual std::shared_ptr<INFItemCOFINS> GetCOFINS() const = 0;
    virtual std::shared_ptr<INFItemIBSCBS> GetIBSCBS() const = 0;
    virtual std::shared_ptr<INFItemComb> GetComb() const = 0;
    // There is no fallback to a fresh record: after an empty pointer is set, the matching getter
    // returns an empty one, and callers must test it before use. To reset a group and keep it
    // usable, pass a new record, as in SetPIS(NovoNFItemPIS()).
    virtual void SetProduto(std::shared_ptr<IProduto> valor) = 0;
    virtual void SetICMS(std::shared_ptr<INFItemICMS> valor) = 0;
    virtual void SetPIS(std::shared_ptr<INFItemPIS> valor) = 0;
    virtual void SetCOFINS(std::shared_ptr<INFItemCOFINS> valor) = 0;
    virtual void SetIBSCBS(std::shared_ptr<INFItemIBSCBS> valor) = 0;
    virtual void SetComb(std::shared_ptr<INFItemComb> valor) = 0;
};

// Copying a TNFItem copies the numbers and texts but only the pointers to the product and the
// groups. Both items then share the same records, and setting VBC through one shows in the other.
// An independent copy needs new groups, filled from the old ones and set on the copy.
class TNFItem final : public INFItem {
public:
    int GetID() const override { return FID; }
    int GetID_NF() const override { return FID_NF; }
    int GetID_TRIB() const override { return FID_TRIB; }
    int GetNITEM() const override { return FNITEM; }
    int GetNITEMPED() const override { return FNITEMPED; }
    int GetREF_NITEM() const override { return FREF_NITEM; }
    QString GetCPROD() const override { return FCPROD; }
    QString GetCEAN() const override { return FCEAN; }
    QString GetCBARRA() const override { return FCBARRA; }
    QString GetXPROD() const override { return FXPROD; }
    QString GetNCM() const override { return FNCM; }
    QString GetCEST() const override { return FCEST; }
    QString GetCBENEF() const override { return FCBENEF; }
    QString GetCFOP() const override { return FCFOP; }
    QString GetUCOM() const override { return FUCOM; }
    Currency GetQCOM() const override { return FQCOM; }
    Currency GetVUNCOM() const override { return FVUNCOM; }
    QString GetCEANTRIB() const override { return FCEANTRIB; }
    QString GetUTRIB() const override { return FUTRIB; }
    Currency GetQTRIB() const override { return FQTRIB; }
    Currency GetVUNTRIB() const override { return FVUNTRIB; }
    Currency GetVPROD() const override { return FVPROD; }
    Currency GetVDESC() const override { return FVDESC; }
    Currency GetVFRETE() const override { return FVFRETE; }
    Currency GetVSEG() const override { return FVSEG; }
    Currency GetVOUTRO() const override { return FVOUTRO; }
    int16_t GetINDTOT() const override { return FINDTOT; }
    QString GetXPED() const override { return FXPED; }
    QString GetINFADPROD() const override { return FINFADPROD; }
    int16_t GetORIG() const override { return FORIG; }
    int GetCSOSN_CST() const override { return FCSOSN_CST; }
    int16_t GetIPI_CST() const override { return FIPI_CST; }
    QString GetIPI_CENQ() const override { return FIPI_CENQ; }
    Currency GetIPI_PORCENT() const override { return FIPI_PORCENT; }
    Currency GetIPI_VBC() const override { return FIPI_VBC; }
    Currency GetIPI_VALOR() const override { return FIPI_VALOR; }

    void SetID(int valor) override { FID = valor; }
    void SetID_NF(int valor) override { FID_NF = valor; }
    void SetID_TRIB(int valor) override { FID_TRIB = valor; }
    void SetNITEM(int valor) override { FNITEM = valor; }
    void SetNITEMPED(int valor) override { FNITEMPED = valor; }
    // Gives no sign that a value was refused: after SetREF_NITEM(991) the call returns normally
    // and GetREF_NITEM gives 0. A caller that has to report the problem must check the range first
    // or read the value back.
    void SetREF_NITEM(int valor) override;
    void SetCPROD(const QString& valor) override;
    // CEAN, NCM, CEST, CFOP and CEANTRIB go through Digitos and the other texts of the item
    // through Texto. CBARRA is among the latter, so the same input to SetCEAN and SetCBARRA isn't
    // handled by the same function. A new text column has to pick one of the two in its setter.
    void SetCEAN(const QString& valor) override;
    void SetCBARRA(const QString& valor) override;
    void SetXPROD(const QString& valor) override;
    void SetNCM(const QString& valor) override;
    void SetCEST(const QString& valor) override;
    void SetCBENEF(const QString& valor) override;
    void SetCFOP(const QString& valor) override;
    void SetUCOM(const QString& valor) override;
    void SetQCOM(Currency valor) override { FQCOM = valor; }
    void SetVUNCOM(Currency valor) override { FVUNCOM = valor; }
    void SetCEANTRIB(const QString& valor) override;
    void SetUTRIB(const QString& valor) override;
    void SetQTRIB(Currency valor) override { FQTRIB = valor; }
    void SetVUNTRIB(Currency valor) override { FVUNTRIB = valor; }
    void SetVPROD(Currency valor) override { FVPROD = valor; }
    void SetVDESC(Currency valor) override { FVDESC = valor; }
    void SetVFRETE(Currency valor) override { FVFRETE = valor; }
    void SetVSEG(Currency valor) override { FVSEG = valor; }
    void SetVOUTRO(Currency valor) override { FVOUTRO = valor; }
    void SetINDTOT(int16_t valor) override { FINDTOT = valor; }
    void SetXPED(const QString& valor) override;
    void SetINFADPROD(const QString& valor) override;
    void SetORIG(int16_t valor) override { FORIG = valor; }
    void SetCSOSN_CST(int valor) override { FCSOSN_CST = valor; }
    void SetIPI_CST(int16_t valor) override { FIPI_CST = valor; }
    void SetIPI_CENQ(const QString& valor) override;
    void SetIPI_PORCENT(Currency valor) override { FIPI_PORCENT = valor; }
    void SetIPI_VBC(Currency valor) override { FIPI_VBC = valor; }
    void SetIPI_VALOR(Currency valor) override { FIPI_VALOR = valor; }

    // Has its body in the source file because it calls the group factories, which are declared
    // only after this class; an inline body at this point wouldn't find their names.
    TNFItem();
    // The returned shared_ptr keeps the product alive while the caller holds it, even if
    // SetProduto replaces it in the meantime. After such a swap the caller's pointer still refers
    // to the old object, so changes made through it no longer reach the item. The group getters
    // work the same way.
    std::shared_ptr<IProduto> GetProduto() const override { return FProduto; }
    std::shared_ptr<INFItemICMS> GetICMS() const override { return FICMS; }
    std::shared_ptr<INFItemPIS> GetPIS() const override { return FPIS; }
    std::shared_ptr<INFItemCOFINS> GetCOFINS() const override { return FCOFINS; }
    std::shared_ptr<INFItemIBSCBS> GetIBSCBS() const override { return FIBSCBS; }
    std::shared_ptr<INFItemComb> GetComb() const override { return FComb; }
    // Taken by value and moved into the field, so a temporary is handed over without an extra
    // reference. A caller that passes a named pointer keeps its own reference and goes on sharing
    // the object. The item drops its hold on the previous object, which is destroyed if nobody
    // else holds it.
    void SetProduto(std::shared_ptr<IProduto> valor) override { FProduto = std::move(valor); }
    void SetICMS(std::shared_ptr<INFItemICMS> valor) override { FICMS = std::move(valor); }
    void SetPIS(std::shared_ptr<INFItemPIS> valor) override { FPIS = std::move(valor); }
    void SetCOFINS(std::shared_ptr<INFItemCOFINS> valor) override { FCOFINS = std::move(valor); }
    void SetIBSCBS(std::shared_ptr<INFItemIBSCBS> valor) override { FIBSCBS = std::move(valor); }
    void SetComb(std::shared_ptr<INFItemComb> valor) override { FComb = std::move(valor); }

private:
    int FID = 0;
    int FID_NF = 0;
    int FID_TRIB = 0;
    int FNITEM = 0;
    int FNITEMPED = 0;
    // Starts at 0, the same value that SetREF_NITEM stores for a refused number, so "never set"
    // and "refused" look alike to a reader.
    int FREF_NITEM = 0;
    QString FCPROD;
    QString FCEAN;
    QString FCBARRA;
    QString FXPROD;
    QString FNCM;
    QString FCEST;
    QString FCBENEF;
    QString FCFOP;
    QString FUCOM;
    Currency FQCOM;
    Currency FVUNCOM;
    QString FCEANTRIB;
    QString FUTRIB;
    Currency FQTRIB;
    Currency FVUNTRIB;
    Currency FVPROD;
    Currency FVDESC;
    Currency FVFRETE;
    Currency FVSEG;
    Currency FVOUTRO;
    // The only integer of the item that doesn't start at 0. Callers that never touch INDTOT get 1,
    // so changing this default changes every item they build.
    int16_t FINDTOT = 1;
    QString FXPED;
    QString FINFADPROD;
    int16_t FORIG = 0;
    int FCSOSN_CST = 0;
    int16_t FIPI_CST = 0;
    QString FIPI_CENQ;
    Currency FIPI_PORCENT;
    Currency FIPI_VBC;
    Currency FIPI_VALOR;
    // C++ builds members in the order of declaration, whatever order the constructor's list has.
    // The two now agree; keep them in step when adding a group, both for the reader and to avoid
    // compiler warnings about reordering.
    std::shared_ptr<IProduto> FProduto;
    std::shared_ptr<INFItemICMS> FICMS;
    std::shared_ptr<INFItemPIS> FPIS;
    std::shared_ptr<INFItemCOFINS> FCOFINS;
    std::shared_ptr<INFItemIBSCBS> FIBSCBS;
    std::shared_ptr<INFItemComb> FComb;
};

// Each call makes a new object, so two calls never share state. The return type is the interface,
// which lets the concrete class be changed in the source file without touching the callers.
std::shared_ptr<INFItemICMS> NovoNFItemICMS();
std::shared_ptr<INFItemPIS> NovoNFItemPIS();
std::shared_ptr<INFItemCOFINS> NovoNFItemCOFINS();
std::shared_ptr<INFItemIBSCBS> NovoNFItemIBSCBS();
std::shared_ptr<INFItemComb> NovoNFItemComb();
// The one factory here whose object holds others: a single call gives an item with its five groups
// and the product that NovoProduto returns. The item and its groups all start with ID 0, so the
// links between them still have to be set before they can be followed by number.
std::shared_ptr<INFItem> NovoNFItem();
