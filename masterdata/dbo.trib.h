/*
 * Carries a tax rule between code that knows only ITrib and TTrib, the class that holds the
 * values. NovoTrib hands out the object behind a shared pointer, the setters store one field each,
 * and the getters give back what was stored. Text is cleaned and shortened on the way in, while
 * numbers are kept exactly as given. No setter looks at another field, so they can be called in
 * any order and the rule holds whatever combination the caller left.
 */
#pragma once
// Regra fiscal (tributação): uma linha da tabela TRIB. Só guarda os códigos e
// as alíquotas que a regra leva a cada item de nota; não calcula imposto nem
// toca no banco. Um objeto novo aponta para a regra 1.
#include "platform/Currency.h"

#include <QString>
#include <cstdint>
#include <memory>

// A new column needs a getter and setter here, the overrides and a field in TTrib, and a line in
// PreencheTrib if it is read with the others. Since the accessors are pure virtual, the compiler
// refuses to create a TTrib that lacks one of them, but it does not notice a missing line in
// PreencheTrib.
class ITrib {
public:
    // Virtual so that destroying a rule through an ITrib pointer also runs the TTrib destructor,
    // which releases its QString fields.
    virtual ~ITrib() = default;

    virtual Currency GetCBS_PORCENT() const = 0;
    virtual Currency GetCBS_PREDALIQ() const = 0;
    virtual Currency GetIBS_PREDALIQ() const = 0;
    // Text getters return a QString by value. Qt shares the buffer until someone writes to it, so
    // the copy is cheap, and changing the returned text does not change the rule.
    virtual QString GetCCLASSTRIB() const = 0;
    virtual QString GetCCLASSTRIB_IS() const = 0;
    virtual QString GetCFOP() const = 0;
    virtual Currency GetCIDE_PORCENT() const = 0;
    // Codes are held as numbers, which keep no leading zeros: "060" is stored as 60, so code that
    // writes it at a fixed width has to pad it again.
    virtual int16_t GetCOFINS_CST() const = 0;
    virtual Currency GetCOFINS_PORCENT() const = 0;
    virtual QString GetCOMB_CODIF() const = 0;
    virtual QString GetCOMB_CPRODANP() const = 0;
    virtual Currency GetCOMB_PGLP() const = 0;
    virtual Currency GetCOMB_PGNI() const = 0;
    virtual Currency GetCOMB_PGNN() const = 0;
    virtual Currency GetCOMB_PMIXGN() const = 0;
    virtual Currency GetCOMB_QTEMP() const = 0;
    virtual QString GetCOMB_UFCONS() const = 0;
    virtual Currency GetCOMB_VPART() const = 0;
    virtual QString GetDESCR() const = 0;
    virtual Currency GetFCP_PORCENT() const = 0;
    virtual Currency GetFCP_ST_PORCENT() const = 0;
    // One code serves IBS and CBS together, while their rates and reductions are separate fields.
    virtual int16_t GetIBSCBS_CST() const = 0;
    virtual Currency GetIBS_MUN_PORCENT() const = 0;
    virtual Currency GetIBS_PORCENT() const = 0;
    virtual Currency GetICMS_ADREM_RET() const = 0;
    virtual int16_t GetICMS_CST() const = 0;
    virtual Currency GetICMS_MVA() const = 0;
    virtual int16_t GetICMS_ORIGEM() const = 0;
    virtual Currency GetICMS_PORCENT() const = 0;
    virtual Currency GetICMS_RED_BC() const = 0;
    virtual Currency GetICMS_ST_PORCENT() const = 0;
    // A fresh rule answers 1, not 0 as a new user or seller does, so testing for 0 does not tell
    // whether a rule was loaded.
    virtual int GetID() const = 0;
    virtual QString GetIPI_CENQ() const = 0;
    virtual int16_t GetIPI_CST() const = 0;
    virtual Currency GetIPI_PORCENT() const = 0;
    virtual int16_t GetIS_CST() const = 0;
    virtual Currency GetIS_PORCENT() const = 0;
    virtual int16_t GetPIS_CST() const = 0;
    virtual Currency GetPIS_PORCENT() const = 0;

    // The numeric setters do not limit, round or reject: a negative rate or one above 100 is
    // stored as it came. Range checks belong to the caller.
    virtual void SetCBS_PORCENT(Currency valor) = 0;
    virtual void SetCBS_PREDALIQ(Currency valor) = 0;
    virtual void SetIBS_PREDALIQ(Currency valor) = 0;
    // Text may come back shorter than it was given, with no sign that it was cut. Compare with the
    // getter's result, not with the text passed in.
    virtual void SetCCLASSTRIB(const QString& valor) = 0;
    virtual void SetCCLASSTRIB_IS(const QString& valor) = 0;
    virtual void SetCFOP(const QString& valor) = 0;
    virtual void SetCIDE_PORCENT(Currency valor) = 0;
    virtual void SetCOFINS_CST(int16_t valor) = 0;
    virtual void SetCOFINS_PORCENT(Currency valor) = 0;
    virtual void SetCOMB_CODIF(const QString& valor) = 0;
    virtual void SetCOMB_CPRODANP(const QString& valor) = 0;
    virtual void SetCOMB_PGLP(Currency valor) = 0;
    virtual void SetCOMB_PGNI(Currency valor) = 0;
    virtual void SetCOMB_PGNN(Currency valor) = 0;
    virtual void SetCOMB_PMIXGN(Currency valor) = 0;
    virtual void SetCOMB_QTEMP(Currency valor) = 0;
    virtual void SetCOMB_UFCONS(const QString& valor) = 0;
    virtual void SetCOMB_VPART(Currency valor) = 0;
    virtual void SetDESCR(const QString& valor) = 0;
    virtual void SetFCP_PORCENT(Currency valor) = 0;
    virtual void SetFCP_ST_PORCENT(Currency valor) = 0;
    virtual void SetIBSCBS_CST(int16_t valor) = 0;
    virtual void SetIBS_MUN_PORCENT(Currency valor) = 0;
    virtual void SetIBS_PORCENT(Currency valor) = 0;
    virtual void SetICMS_ADREM_RET(Currency valor) = 0;
    virtual void SetICMS_CST(int16_t valor) = 0;
    virtual void SetICMS_MVA(Currency valor) = 0;
    virtual void SetICMS_ORIGEM(int16_t valor) = 0;
    virtual void SetICMS_PORCENT(Currency valor) = 0;
    virtual void SetICMS_RED_BC(Currency valor) = 0;
    virtual void SetICMS_ST_PORCENT(Currency valor) = 0;
    virtual void SetID(int valor) = 0;
    virtual void SetIPI_CENQ(const QString& valor) = 0;
    virtual void SetIPI_CST(int16_t valor) = 0;
    virtual void SetIPI_PORCENT(Currency valor) = 0;
    virtual void SetIS_CST(int16_t valor) = 0;
    virtual void SetIS_PORCENT(Currency valor) = 0;
    virtual void SetPIS_CST(int16_t valor) = 0;
    virtual void SetPIS_PORCENT(Currency valor) = 0;

    // Nothing in this class raises the version; it changes only when a caller sets it.
    virtual int GetVERSAO() const = 0;
    virtual void SetVERSAO(int valor) = 0;
};

// Plain storage with no link between fields: changing a code leaves its rate alone, so a caller
// that changes one must also set the other when they go together. Being final, it cannot be
// extended; a variant has to implement ITrib itself.
class TTrib final : public ITrib {
public:
    // Getters compute nothing and load nothing, so repeated calls give the same answer until the
    // matching setter runs.
    Currency GetCBS_PORCENT() const override { return FCBS_PORCENT; }
    Currency GetCBS_PREDALIQ() const override { return FCBS_PREDALIQ; }
    Currency GetIBS_PREDALIQ() const override { return FIBS_PREDALIQ; }
    QString GetCCLASSTRIB() const override { return FCCLASSTRIB; }
    QString GetCCLASSTRIB_IS() const override { return FCCLASSTRIB_IS; }
    QString GetCFOP() const override { return FCFOP; }
    Currency GetCIDE_PORCENT() const override { return FCIDE_PORCENT; }
    int16_t GetCOFINS_CST() const override { return FCOFINS_CST; }
    Currency GetCOFINS_PORCENT() const override { return FCOFINS_PORCENT; }
    QString GetCOMB_CODIF() const override { return FCOMB_CODIF; }
    QString GetCOMB_CPRODANP() const override { return FCOMB_CPRODANP; }
    Currency GetCOMB_PGLP() const override { return FCOMB_PGLP; }
    Currency GetCOMB_PGNI() const override { return FCOMB_PGNI; }
    Currency GetCOMB_PGNN() const override { return FCOMB_PGNN; }
    Currency GetCOMB_PMIXGN() const override { return FCOMB_PMIXGN; }
    Currency GetCOMB_QTEMP() const override { return FCOMB_QTEMP; }
    QString GetCOMB_UFCONS() const override { return FCOMB_UFCONS; }
    Currency GetCOMB_VPART() const override { return FCOMB_VPART; }
    QString GetDESCR() const override { return FDESCR; }
    Currency GetFCP_PORCENT() const override { return FFCP_PORCENT; }
    Currency GetFCP_ST_PORCENT() const override { return FFCP_ST_PORCENT; }
    int16_t GetIBSCBS_CST() const override { return FIBSCBS_CST; }
    Currency GetIBS_MUN_PORCENT() const override { return FIBS_MUN_PORCENT; }
    Currency GetIBS_PORCENT() const override { return FIBS_PORCENT; }
    Currency GetICMS_ADREM_RET() const override { return FICMS_ADREM_RET; }
    int16_t GetICMS_CST() const override { return FICMS_CST; }
    Currency GetICMS_MVA() const override { return FICMS_MVA; }
    int16_t GetICMS_ORIGEM() const override { return FICMS_ORIGEM; }
    Currency GetICMS_PORCENT() const override { return FICMS_PORCENT; }
    Currency GetICMS_RED_BC() const override { return FICMS_RED_BC; }
    Currency GetICMS_ST_PORCENT() const override { return FICMS_ST_PORCENT; }
    int GetID() const override { return FID; }
    QString GetIPI_CENQ() const override { return FIPI_CENQ; }
    int16_t GetIPI_CST() const override { return FIPI_CST; }
    Currency GetIPI_PORCENT() const override { return FIPI_PORCENT; }
    int16_t GetIS_CST() const override { return FIS_CST; }
    Currency GetIS_PORCENT() const override { return FIS_PORCENT; }
    int16_t GetPIS_CST() const override { return FPIS_CST; }
    Currency GetPIS_PORCENT() const override { return FPIS_PORCENT; }

    void SetCBS_PORCENT(Currency valor) override { FCBS_PORCENT = valor; }
    void SetCBS_PREDALIQ(Currency valor) override { FCBS_PREDALIQ = valor; }
    void SetIBS_PREDALIQ(Currency valor) override { FIBS_PREDALIQ = valor; }
    // The setters without a body here need Tools, and defining them in the .cpp keeps
    // data/QuorCore.h out of every file that includes this header. Their limits are also there: 6
    // characters for both CCLASSTRIB fields, 21 for COMB_CODIF, 9 for COMB_CPRODANP, 2 for
    // COMB_UFCONS, 3 for IPI_CENQ, 128 for DESCR and 4 digits for CFOP. A limit changed there has
    // to agree with the width of its column.
    void SetCCLASSTRIB(const QString& valor) override;
    void SetCCLASSTRIB_IS(const QString& valor) override;
    void SetCFOP(const QString& valor) override;
    void SetCIDE_PORCENT(Currency valor) override { FCIDE_PORCENT = valor; }
    void SetCOFINS_CST(int16_t valor) override { FCOFINS_CST = valor; }
    void SetCOFINS_PORCENT(Currency valor) override { FCOFINS_PORCENT = valor; }
    void SetCOMB_CODIF(const QString& valor) override;
    void SetCOMB_CPRODANP(const QString& valor) override;
    void SetCOMB_PGLP(Currency valor) override { FCOMB_PGLP = valor; }
    void SetCOMB_PGNI(Currency valor) override { FCOMB_PGNI = valor; }
    void SetCOMB_PGNN(Currency valor) override { FCOMB_PGNN = valor; }
    void SetCOMB_PMIXGN(Currency valor) override { FCOMB_PMIXGN = valor; }
    void SetCOMB_QTEMP(Currency valor) override { FCOMB_QTEMP = valor; }
    void SetCOMB_UFCONS(const QString& valor) override;
    void SetCOMB_VPART(Currency valor) override { FCOMB_VPART = valor; }
    void SetDESCR(const QString& valor) override;
    void SetFCP_PORCENT(Currency valor) override { FFCP_PORCENT = valor; }
    void SetFCP_ST_PORCENT(Currency valor) override { FFCP_ST_PORCENT = valor; }
    void SetIBSCBS_CST(int16_t valor) override { FIBSCBS_CST = valor; }
    void SetIBS_MUN_PORCENT(Currency valor) override { FIBS_MUN_PORCENT = valor; }
    void SetIBS_PORCENT(Currency valor) override { FIBS_PORCENT = valor; }
    void SetICMS_ADREM_RET(Currency valor) override { FICMS_ADREM_RET = valor; }
    void SetICMS_CST(int16_t valor) override { FICMS_CST = valor; }
    void SetICMS_MVA(Currency valor) override { FICMS_MVA = valor; }
    void SetICMS_ORIGEM(int16_t valor) override { FICMS_ORIGEM = valor; }
    void SetICMS_PORCENT(Currency valor) override { FICMS_PORCENT = valor; }
    void SetICMS_RED_BC(Currency valor) override { FICMS_RED_BC = valor; }
    void SetICMS_ST_PORCENT(Currency valor) override { FICMS_ST_PORCENT = valor; }
    // Replaces only the number: the other fields stay as they were and are not reloaded for the
    // new ID.
    void SetID(int valor) override { FID = valor; }
    void SetIPI_CENQ(const QString& valor) override;
    void SetIPI_CST(int16_t valor) override { FIPI_CST = valor; }
    void SetIPI_PORCENT(Currency valor) override { FIPI_PORCENT = valor; }
    void SetIS_CST(int16_t valor) override { FIS_CST = valor; }
    void SetIS_PORCENT(Currency valor) override { FIS_PORCENT = valor; }
    void SetPIS_CST(int16_t valor) override { FPIS_CST = valor; }
    void SetPIS_PORCENT(Currency valor) override { FPIS_PORCENT = valor; }

    int GetVERSAO() const override { return FVERSAO; }
    void SetVERSAO(int valor) override { FVERSAO = valor; }

private:
    // Set at the field, so every TTrib starts this way without a constructor having to repeat it.
    int FID = 1;
    // Text fields start as null strings, for which isEmpty() is true, just as for text that was
    // set empty.
    QString FDESCR;
    QString FCFOP;
    // The explicit 0 is needed because a built-in integer would otherwise start with an undefined
    // value. Zero is also a real origin and a real ICMS code, so it cannot be read as "not filled
    // in".
    int16_t FICMS_ORIGEM = 0;
    int16_t FICMS_CST = 0;
    // Currency fields carry no initialiser and rely on that type's default constructor.
    Currency FICMS_PORCENT;
    Currency FICMS_ADREM_RET;
    Currency FICMS_RED_BC;
    Currency FICMS_MVA;
    Currency FICMS_ST_PORCENT;
    Currency FFCP_PORCENT;
    Currency FFCP_ST_PORCENT;
    int16_t FIPI_CST = 0;
    QString FIPI_CENQ;
    Currency FIPI_PORCENT;
    int16_t FPIS_CST = 0;
    Currency FPIS_PORCENT;
    int16_t FCOFINS_CST = 0;
    Currency FCOFINS_PORCENT;
    int16_t FIBSCBS_CST = 0;
    QString FCCLASSTRIB;
    Currency FIBS_PORCENT;
    Currency FCBS_PORCENT;
    Currency FIBS_MUN_PORCENT;
    Currency FIBS_PREDALIQ;
    Currency FCBS_PREDALIQ;
    int16_t FIS_CST = 0;
    QString FCCLASSTRIB_IS;
    Currency FIS_PORCENT;
    QString FCOMB_CPRODANP;
    Currency FCOMB_PMIXGN;
    QString FCOMB_CODIF;
    Currency FCOMB_QTEMP;
    QString FCOMB_UFCONS;
    Currency FCOMB_PGLP;
    Currency FCOMB_PGNN;
    Currency FCOMB_PGNI;
    Currency FCOMB_VPART;
    Currency FCIDE_PORCENT;
    // Needs its 0 for the same reason as the codes, and stays there until a caller sets the
    // version that was read.
    int FVERSAO = 0;
};

// Holders of the returned pointer share one rule: a setter called through one is seen by all of
// them, and the object lives until the last one lets go.
std::shared_ptr<ITrib> NovoTrib();
