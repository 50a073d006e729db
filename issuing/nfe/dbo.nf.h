/*
 * Models the note in memory as a pair: INF, the abstract accessors that callers hold through a
 * shared_ptr, and TNF, the implementation that NovoNF creates. Fields may be filled in any order,
 * because no setter reads or changes another field; keeping them consistent with each other is the
 * caller's job. Normalised text setters are defined in the .cpp, and the others store inline. A
 * new column needs the pure virtual pair in INF, the overrides and the member in TNF, and a setter
 * body in the .cpp when its text is normalised.
 */
#pragma once
// NF: uma linha da tabela NF (cabeçalho de uma NF-e modelo 55 ou NFC-e
// modelo 65) levada entre o modelo de notas, a tela de edição, a importação
// de XML, a nota feita de uma venda e a ponte fiscal. Não toca no banco e não
// confere regra de negócio: cada setter de texto normaliza o valor (maiúsculas,
// caracteres permitidos, tamanho da coluna) e o que se lê de volta é sempre o
// valor normalizado. Números, datas e valores são guardados como vieram.
//
// Datas e horas: DATA_* são QDate e HORA_* são QTime (as colunas DATE e TIME
// da tabela); data inválida é o "vazio" (NULL no banco).
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <memory>

// Getters return copies, so editing a returned QString leaves the note as it was; a change has to
// go back through the setter. There is no lock and no record of which fields changed: one thread
// must not set while another reads, and whoever saves the note cannot ask it what is new.
class INF {
public:
    // Needed for deleting an implementation through an INF pointer. A shared_ptr built from TNF
    // already remembers the real type, but other ways of owning the object depend on this.
    virtual ~INF() = default;

    // The three identifiers are plain ints with no link behind them: setting ID_VENDA or
    // ID_CLIENTE loads nothing from the sale or the customer, and the DEST_* fields have to be
    // filled separately.
    virtual int GetID() const = 0;
    virtual int GetID_VENDA() const = 0;
    virtual int GetID_CLIENTE() const = 0;
    virtual int16_t GetMODELO() const = 0;
    // Series is text and number is an int. The NF-e layout allows numbers up to 999999999, which
    // fits a 32-bit int. Compare series with care: as text, "1" and "001" are different values,
    // though both stand for series 1.
    virtual QString GetSERIE() const = 0;
    virtual int GetNNF() const = 0;
    virtual QString GetNATOP() const = 0;
    virtual int16_t GetTPNF() const = 0;
    virtual int16_t GetIDDEST() const = 0;
    virtual int16_t GetFINNFE() const = 0;
    virtual int16_t GetINDFINAL() const = 0;
    virtual int16_t GetINDPRES() const = 0;
    // TPEMIS is part of the access key, as are the model, series and number. Changing any of them
    // after CHAVE was set leaves the key describing the earlier values, since nothing here
    // rebuilds it.
    virtual int16_t GetTPEMIS() const = 0;
    virtual int16_t GetTPAMB() const = 0;
    virtual int16_t GetCRT() const = 0;
    // Date and time of one moment are separate fields, and setting one leaves the other alone. Set
    // both together, or a new date may end up paired with an old hour.
    virtual QDate GetDATA_EMISSAO() const = 0;
    virtual QTime GetHORA_EMISSAO() const = 0;
    virtual QDate GetDATA_SAI_ENT() const = 0;
    virtual QTime GetHORA_SAI_ENT() const = 0;
    virtual QString GetDEST_CNPJCPF() const = 0;
    virtual QString GetDEST_IE() const = 0;
    virtual int16_t GetDEST_INDIEDEST() const = 0;
    virtual QString GetDEST_XNOME() const = 0;
    virtual QString GetDEST_XLGR() const = 0;
    virtual QString GetDEST_NRO() const = 0;
    virtual QString GetDEST_XCPL() const = 0;
    virtual QString GetDEST_XBAIRRO() const = 0;
    // Municipality code as a number. The IBGE codes used in the NF-e have seven digits and start
    // with the state's code, as in 3550308 for São Paulo (35), so no leading zero is lost. It is
    // independent of XMUN and UF: changing the code does not update the name or the state.
    virtual int GetDEST_CMUN() const = 0;
    virtual QString GetDEST_XMUN() const = 0;
    virtual QString GetDEST_UF() const = 0;
    // Postal code as a number, so leading zeros are not kept: 01310-100 is held as 1310100. Code
    // that prints it or writes it to the XML has to pad it back to eight digits.
    virtual int GetDEST_CEP() const = 0;
    virtual QString GetDEST_FONE() const = 0;
    virtual QString GetDEST_EMAIL() const = 0;
    // Delivery address, separate from the recipient's. Nothing is copied from DEST_*, so an
    // untouched block stays empty instead of falling back to the recipient's address. The pickup
    // block below works the same way, with the same fields.
    virtual QString GetENTREGA_CNPJCPF() const = 0;
    virtual QString GetENTREGA_XNOME() const = 0;
    virtual QString GetENTREGA_XLGR() const = 0;
    virtual QString GetENTREGA_NRO() const = 0;
    virtual QString GetENTREGA_XCPL() const = 0;
    virtual QString GetENTREGA_XBAIRRO() const = 0;
    virtual int GetENTREGA_CMUN() const = 0;
    virtual QString GetENTREGA_XMUN() const = 0;
    virtual QString GetENTREGA_UF() const = 0;
    virtual int GetENTREGA_CEP() const = 0;
    virtual QString GetENTREGA_FONE() const = 0;
    virtual QString GetENTREGA_EMAIL() const = 0;
    virtual QString GetENTREGA_IE() const = 0;
    virtual QString GetRETIRADA_CNPJCPF() const = 0;
    virtual QString GetRETIRADA_XNOME() const = 0;
    virtual QString GetRETIRADA_XLGR() const = 0;
    virtual QString GetRETIRADA_NRO() const = 0;
    virtual QString GetRETIRADA_XCPL() const = 0;
    virtual QString GetRETIRADA_XBAIRRO() const = 0;
    virtual int GetRETIRADA_CMUN() const = 0;
    virtual QString GetRETIRADA_XMUN() const = 0;
    virtual QString GetRETIRADA_UF() const = 0;
    virtual int GetRETIRADA_CEP() const = 0;
    virtual QString GetRETIRADA_FONE() const = 0;
    virtual QString GetRETIRADA_EMAIL() const = 0;
    virtual QString GetRETIRADA_IE() const = 0;
    // Freight mode code from the NF-e layout. It does not govern the carrier and vehicle fields
    // that follow: switching to a mode without transport leaves their old contents in place until
    // the caller clears them.
    virtual int16_t GetMODFRETE() const = 0;
    virtual QString GetTRANSP_CNPJCPF() const = 0;
    virtual QString GetTRANSP_IE() const = 0;
    virtual QString GetTRANSP_XNOME() const = 0;
    virtual QString GetTRANSP_XENDER() const = 0;
    virtual QString GetTRANSP_XMUN() const = 0;
    virtual QString GetTRANSP_UF() const = 0;
    virtual QString GetVEIC_PLACA() const = 0;
    virtual QString GetVEIC_UF() const = 0;
    virtual QString GetVEIC_RNTC() const = 0;
    virtual QString GetFAT_NFAT() const = 0;
    // The three invoice amounts are stored independently. With VORIG 100.00 and VDESC 5.00, VLIQ
    // does not become 95.00 by itself; the caller works it out and sets it.
    virtual Currency GetFAT_VORIG() const = 0;
    virtual Currency GetFAT_VDESC() const = 0;
    virtual Currency GetFAT_VLIQ() const = 0;
    virtual QString GetINFADFISCO() const = 0;
    virtual QString GetINFCPL() const = 0;
    virtual bool GetLEI_TRANSP_FISCAL() const = 0;
    // Note totals, kept as given and not summed here. For products of 100.00, a discount of 10.00
    // and freight of 5.00, the caller has to set VNF to 95.00; changing VFRETE later leaves VNF at
    // 95.00 until it is set again.
    virtual Currency GetVPROD() const = 0;
    virtual Currency GetVDESC() const = 0;
    virtual Currency GetVFRETE() const = 0;
    virtual Currency GetVSEG() const = 0;
    virtual Currency GetVOUTRO() const = 0;
    virtual Currency GetVIPI() const = 0;
    virtual Currency GetVNF() const = 0;
    // Stored without checking the transition: any value may replace any other, and setting it
    // touches neither the key, the protocol nor the XML. Code that changes the situation must
    // update the fields that go with it.
    virtual int16_t GetSITUACAO() const = 0;
    // The 44 positions join state, year and month, issuer document, model, series, number,
    // emission type, random code and check digit (2+4+14+2+3+9+1+8+1). Series 1 and number 1234
    // appear inside it as 001 and 000001234, so compare the parts as numbers or pad them first.
    virtual QString GetCHAVE() const = 0;
    // CSTAT and XMOTIVO are the code and text of a SEFAZ answer. Base decisions on the code, for
    // example 100 for an authorised note: the text has been normalised and may have been cut to
    // fit, so it suits display rather than comparison.
    virtual int GetCSTAT() const = 0;
    virtual QString GetXMOTIVO() const = 0;
    // Protocol numbers have 15 digits, too many for a 32-bit int, which is why this is text.
    virtual QString GetNPROT() const = 0;
    // Unlike the other DATA_* fields, this one is a QDateTime: date and hour travel in a single
    // value, with no matching HORA_* field.
    virtual QDateTime GetDATA_AUTORIZACAO() const = 0;
    // Two separate documents. Storing the cancellation XML does not replace the note's own XML, so
    // both can be held at once.
    virtual QString GetXML() const = 0;
    virtual QString GetXML_CANCELADO() const = 0;

    // The setters return nothing and report nothing: a value shortened or changed by normalisation
    // gives no signal. A screen that must warn the user has to read the field back and compare it.
    virtual void SetID(int valor) = 0;
    virtual void SetID_VENDA(int valor) = 0;
    virtual void SetID_CLIENTE(int valor) = 0;
    virtual void SetMODELO(int16_t valor) = 0;
    virtual void SetSERIE(const QString& valor) = 0;
    virtual void SetNNF(int valor) = 0;
    virtual void SetNATOP(const QString& valor) = 0;
    virtual void SetTPNF(int16_t valor) = 0;
    virtual void SetIDDEST(int16_t valor) = 0;
    virtual void SetFINNFE(int16_t valor) = 0;
    virtual void SetINDFINAL(int16_t valor) = 0;
    virtual void SetINDPRES(int16_t valor) = 0;
    virtual void SetTPEMIS(int16_t valor) = 0;
    virtual void SetTPAMB(int16_t valor) = 0;
    virtual void SetCRT(int16_t valor) = 0;
    virtual void SetDATA_EMISSAO(const QDate& valor) = 0;
    virtual void SetHORA_EMISSAO(const QTime& valor) = 0;
    virtual void SetDATA_SAI_ENT(const QDate& valor) = 0;
    virtual void SetHORA_SAI_ENT(const QTime& valor) = 0;
    // Pass the value as typed or as read from the XML; callers need not clean it first. The same
    // goes for the other text setters except the two XML ones, and another implementation of this
    // interface would have to keep that promise, since callers rely on reading back normalised
    // text.
    virtual void SetDEST_CNPJCPF(const QString& valor) = 0;
    virtual void SetDEST_IE(const QString& valor) = 0;
    virtual void SetDEST_INDIEDEST(int16_t valor) = 0;
    virtual void SetDEST_XNOME(const QString& valor) = 0;
    virtual void SetDEST_XLGR(const QString& valor) = 0;
    virtual void SetDEST_NRO(const QString& valor) = 0;
    virtual void SetDEST_XCPL(const QString& valor) = 0;
    virtual void SetDEST_XBAIRRO(const QString& valor) = 0;
    virtual void SetDEST_CMUN(int valor) = 0;
    virtual void SetDEST_XMUN(const QString& valor) = 0;
    virtual void SetDEST_UF(const QString& valor) = 0;
    virtual void SetDEST_CEP(int valor) = 0;
    virtual void SetDEST_FONE(const QString& valor) = 0;
    virtual void SetDEST_EMAIL(const QString& valor) = 0;
    virtual void SetENTREGA_CNPJCPF(const QString& valor) = 0;
    virtual void SetENTREGA_XNOME(const QString& valor) = 0;
    virtual void SetENTREGA_XLGR(const QString& valor) = 0;
    virtual void SetENTREGA_NRO(const QString& valor) = 0;
    virtual void SetENTREGA_XCPL(const QString& valor) = 0;
    virtual void SetENTREGA_XBAIRRO(const QString& valor) = 0;
    virtual void SetENTREGA_CMUN(int valor) = 0;
    virtual void SetENTREGA_XMUN(const QString& valor) = 0;
    virtual void SetENTREGA_UF(const QString& valor) = 0;
    virtual void SetENTREGA_CEP(int valor) = 0;
    virtual void SetENTREGA_FONE(const QString& valor) = 0;
    virtual void SetENTREGA_EMAIL(const QString& valor) = 0;
    virtual void SetENTREGA_IE(const QString& valor) = 0;
    virtual void SetRETIRADA_CNPJCPF(const QString& valor) = 0;
    virtual void SetRETIRADA_XNOME(const QString& valor) = 0;
    virtual void SetRETIRADA_XLGR(const QString& valor) = 0;
    virtual void SetRETIRADA_NRO(const QString& valor) = 0;
    virtual void SetRETIRADA_XCPL(const QString& valor) = 0;
    virtual void SetRETIRADA_XBAIRRO(const QString& valor) = 0;
    virtual void SetRETIRADA_CMUN(int valor) = 0;
    virtual void SetRETIRADA_XMUN(const QString& valor) = 0;
    virtual void SetRETIRADA_UF(const QString& valor) = 0;
    virtual void SetRETIRADA_CEP(int valor) = 0;
    virtual void SetRETIRADA_FONE(const QString& valor) = 0;
    virtual void SetRETIRADA_EMAIL(const QString& valor) = 0;
    virtual void SetRETIRADA_IE(const QString& valor) = 0;
    virtual void SetMODFRETE(int16_t valor) = 0;
    virtual void SetTRANSP_CNPJCPF(const QString& valor) = 0;
    virtual void SetTRANSP_IE(const QString& valor) = 0;
    virtual void SetTRANSP_XNOME(const QString& valor) = 0;
    virtual void SetTRANSP_XENDER(const QString& valor) = 0;
    virtual void SetTRANSP_XMUN(const QString& valor) = 0;
    virtual void SetTRANSP_UF(const QString& valor) = 0;
    virtual void SetVEIC_PLACA(const QString& valor) = 0;
    virtual void SetVEIC_UF(const QString& valor) = 0;
    virtual void SetVEIC_RNTC(const QString& valor) = 0;
    virtual void SetFAT_NFAT(const QString& valor) = 0;
    virtual void SetFAT_VORIG(Currency valor) = 0;
    virtual void SetFAT_VDESC(Currency valor) = 0;
    virtual void SetFAT_VLIQ(Currency valor) = 0;
    virtual void SetINFADFISCO(const QString& valor) = 0;
    virtual void SetINFCPL(const QString& valor) = 0;
    virtual void SetLEI_TRANSP_FISCAL(bool valor) = 0;
    virtual void SetVPROD(Currency valor) = 0;
    virtual void SetVDESC(Currency valor) = 0;
    virtual void SetVFRETE(Currency valor) = 0;
    virtual void SetVSEG(Currency valor) = 0;
    virtual void SetVOUTRO(Currency valor) = 0;
    virtual void SetVIPI(Currency valor) = 0;
    virtual void SetVNF(Currency valor) = 0;
    virtual void SetSITUACAO(int16_t valor) = 0;
    virtual void SetCHAVE(const QString& valor) = 0;
    virtual void SetCSTAT(int valor) = 0;
    virtual void SetXMOTIVO(const QString& valor) = 0;
    virtual void SetNPROT(const QString& valor) = 0;
    virtual void SetDATA_AUTORIZACAO(const QDateTime& valor) = 0;
    // The XML is the exception among the text setters: it is kept exactly as received, so nothing
    // here shortens or corrects it.
    virtual void SetXML(const QString& valor) = 0;
    virtual void SetXML_CANCELADO(const QString& valor) = 0;
};

// Plain holder of one row: it has no constructor of its own, so a new object starts from the
// member initialisers at the end of the class. Copying it copies the field values, and the copy
// then changes on its own. Being final, it cannot be extended; a different behaviour needs another
// INF implementation.
class TNF final : public INF {
public:
    // These getters return the member as it stands, with no fallback or calculation. An empty
    // string or a zero therefore means the field was not set or was set that way; the object
    // cannot tell the two apart.
    int GetID() const override { return FID; }
    int GetID_VENDA() const override { return FID_VENDA; }
    int GetID_CLIENTE() const override { return FID_CLIENTE; }
    int16_t GetMODELO() const override { return FMODELO; }
    QString GetSERIE() const override { return FSERIE; }
    int GetNNF() const override { return FNNF; }
    QString GetNATOP() const override { return FNATOP; }
    int16_t GetTPNF() const override { return FTPNF; }
    int16_t GetIDDEST() const override { return FIDDEST; }
    int16_t GetFINNFE() const override { return FFINNFE; }
    int16_t GetINDFINAL() const override { return FINDFINAL; }
    int16_t GetINDPRES() const override { return FINDPRES; }
    int16_t GetTPEMIS() const override { return FTPEMIS; }
    int16_t GetTPAMB() const override { return FTPAMB; }
    int16_t GetCRT() const override { return FCRT; }
    QDate GetDATA_EMISSAO() const override { return FDATA_EMISSAO; }
    QTime GetHORA_EMISSAO() const override { return FHORA_EMISSAO; }
    QDate GetDATA_SAI_ENT() const override { return FDATA_SAI_ENT; }
    QTime GetHORA_SAI_ENT() const override { return FHORA_SAI_ENT; }
    QString GetDEST_CNPJCPF() const override { return FDEST_CNPJCPF; }
    QString GetDEST_IE() const override { return FDEST_IE; }
    int16_t GetDEST_INDIEDEST() const override { return FDEST_INDIEDEST; }
    QString GetDEST_XNOME() const override { return FDEST_XNOME; }
    QString GetDEST_XLGR() const override { return FDEST_XLGR; }
    QString GetDEST_NRO() const override { return FDEST_NRO; }
    QString GetDEST_XCPL() const override { return FDEST_XCPL; }
    QString GetDEST_XBAIRRO() const override { return FDEST_XBAIRRO; }
    int GetDEST_CMUN() const override { return FDEST_CMUN; }
    QString GetDEST_XMUN() const override { return FDEST_XMUN; }
    QString GetDEST_UF() const override { return FDEST_UF; }
    int GetDEST_CEP() const override { return FDEST_CEP; }
    QString GetDEST_FONE() const override { return FDEST_FONE; }
    QString GetDEST_EMAIL() const override { return FDEST_EMAIL; }
    QString GetENTREGA_CNPJCPF() const override { return FENTREGA_CNPJCPF; }
    QString GetENTREGA_XNOME() const override { return FENTREGA_XNOME; }
    QString GetENTREGA_XLGR() const override { return FENTREGA_XLGR; }
    QString GetENTREGA_NRO() const override { return FENTREGA_NRO; }
    QString GetENTREGA_XCPL() const override { return FENTREGA_XCPL; }
    QString GetENTREGA_XBAIRRO() const override { return FENTREGA_XBAIRRO; }
    int GetENTREGA_CMUN() const override { return FENTREGA_CMUN; }
    QString GetENTREGA_XMUN() const override { return FENTREGA_XMUN; }
    QString GetENTREGA_UF() const override { return FENTREGA_UF; }
    int GetENTREGA_CEP() const override { return FENTREGA_CEP; }
    QString GetENTREGA_FONE() const override { return FENTREGA_FONE; }
    QString GetENTREGA_EMAIL() const override { return FENTREGA_EMAIL; }
    QString GetENTREGA_IE() const override { return FENTREGA_IE; }
    QString GetRETIRADA_CNPJCPF() const override { return FRETIRADA_CNPJCPF; }
    QString GetRETIRADA_XNOME() const override { return FRETIRADA_XNOME; }
    QString GetRETIRADA_XLGR() const override { return FRETIRADA_XLGR; }
    QString GetRETIRADA_NRO() const override { return FRETIRADA_NRO; }
    QString GetRETIRADA_XCPL() const override { return FRETIRADA_XCPL; }
    QString GetRETIRADA_XBAIRRO() const override { return FRETIRADA_XBAIRRO; }
    int GetRETIRADA_CMUN() const override { return FRETIRADA_CMUN; }
    QString GetRETIRADA_XMUN() const override { return FRETIRADA_XMUN; }
    QString GetRETIRADA_UF() const override { return FRETIRADA_UF; }
    int GetRETIRADA_CEP() const override { return FRETIRADA_CEP; }
    QString GetRETIRADA_FONE() const override { return FRETIRADA_FONE; }
    QString GetRETIRADA_EMAIL() const override { return FRETIRADA_EMAIL; }
    QString GetRETIRADA_IE() const override { return FRETIRADA_IE; }
    int16_t GetMODFRETE() const override { return FMODFRETE; }
    QString GetTRANSP_CNPJCPF() const override { return FTRANSP_CNPJCPF; }
    QString GetTRANSP_IE() const override { return FTRANSP_IE; }
    QString GetTRANSP_XNOME() const override { return FTRANSP_XNOME; }
    QString GetTRANSP_XENDER() const override { return FTRANSP_XENDER; }
    QString GetTRANSP_XMUN() const override { return FTRANSP_XMUN; }
    QString GetTRANSP_UF() const override { return FTRANSP_UF; }
    QString GetVEIC_PLACA() const override { return FVEIC_PLACA; }
    QString GetVEIC_UF() const override { return FVEIC_UF; }
    QString GetVEIC_RNTC() const override { return FVEIC_RNTC; }
    QString GetFAT_NFAT() const override { return FFAT_NFAT; }
    Currency GetFAT_VORIG() const override { return FFAT_VORIG; }
    Currency GetFAT_VDESC() const override { return FFAT_VDESC; }
    Currency GetFAT_VLIQ() const override { return FFAT_VLIQ; }
    QString GetINFADFISCO() const override { return FINFADFISCO; }
    QString GetINFCPL() const override { return FINFCPL; }
    bool GetLEI_TRANSP_FISCAL() const override { return FLEI_TRANSP_FISCAL; }
    Currency GetVPROD() const override { return FVPROD; }
    Currency GetVDESC() const override { return FVDESC; }
    Currency GetVFRETE() const override { return FVFRETE; }
    Currency GetVSEG() const override { return FVSEG; }
    Currency GetVOUTRO() const override { return FVOUTRO; }
    Currency GetVIPI() const override { return FVIPI; }
    Currency GetVNF() const override { return FVNF; }
    int16_t GetSITUACAO() const override { return FSITUACAO; }
    QString GetCHAVE() const override { return FCHAVE; }
    int GetCSTAT() const override { return FCSTAT; }
    QString GetXMOTIVO() const override { return FXMOTIVO; }
    QString GetNPROT() const override { return FNPROT; }
    QDateTime GetDATA_AUTORIZACAO() const override { return FDATA_AUTORIZACAO; }
    QString GetXML() const override { return FXML; }
    QString GetXML_CANCELADO() const override { return FXML_CANCELADO; }

    // Inline setters store what they get, with no range check. Those taking int16_t narrow a wider
    // argument at the call: 65601 would normally arrive as 65, a valid-looking model, so check the
    // range before calling when the number comes from outside.
    void SetID(int valor) override { FID = valor; }
    void SetID_VENDA(int valor) override { FID_VENDA = valor; }
    void SetID_CLIENTE(int valor) override { FID_CLIENTE = valor; }
    void SetMODELO(int16_t valor) override { FMODELO = valor; }
    // A setter declared here without a body has it in the .cpp, where the text is normalised.
    // Giving it an inline body that merely assigns would let raw text reach the member and break
    // what readers of the field expect.
    void SetSERIE(const QString& valor) override;
    void SetNNF(int valor) override { FNNF = valor; }
    void SetNATOP(const QString& valor) override;
    void SetTPNF(int16_t valor) override { FTPNF = valor; }
    void SetIDDEST(int16_t valor) override { FIDDEST = valor; }
    void SetFINNFE(int16_t valor) override { FFINNFE = valor; }
    void SetINDFINAL(int16_t valor) override { FINDFINAL = valor; }
    void SetINDPRES(int16_t valor) override { FINDPRES = valor; }
    void SetTPEMIS(int16_t valor) override { FTPEMIS = valor; }
    void SetTPAMB(int16_t valor) override { FTPAMB = valor; }
    void SetCRT(int16_t valor) override { FCRT = valor; }
    // Passing an invalid QDate or QTime is the way to clear these fields. Neither the order of
    // issue and exit dates nor their distance from today is checked.
    void SetDATA_EMISSAO(const QDate& valor) override { FDATA_EMISSAO = valor; }
    void SetHORA_EMISSAO(const QTime& valor) override { FHORA_EMISSAO = valor; }
    void SetDATA_SAI_ENT(const QDate& valor) override { FDATA_SAI_ENT = valor; }
    void SetHORA_SAI_ENT(const QTime& valor) override { FHORA_SAI_ENT = valor; }
    void SetDEST_CNPJCPF(const QString& valor) override;
    void SetDEST_IE(const QString& valor) override;
    void SetDEST_INDIEDEST(int16_t valor) override { FDEST_INDIEDEST = valor; }
    void SetDEST_XNOME(const QString& valor) override;
    void SetDEST_XLGR(const QString& valor) override;
    void SetDEST_NRO(const QString& valor) override;
    void SetDEST_XCPL(const QString& valor) override;
    void SetDEST_XBAIRRO(const QString& valor) override;
    void SetDEST_CMUN(int valor) override { FDEST_CMUN = valor; }
    void SetDEST_XMUN(const QString& valor) override;
    void SetDEST_UF(const QString& valor) override;
    void SetDEST_CEP(int valor) override { FDEST_CEP = valor; }
    void SetDEST_FONE(const QString& valor) override;
    void SetDEST_EMAIL(const QString& valor) override;
    void SetENTREGA_CNPJCPF(const QString& valor) override;
    void SetENTREGA_XNOME(const QString& valor) override;
    void SetENTREGA_XLGR(const QString& valor) override;
    void SetENTREGA_NRO(const QString& valor) override;
    void SetENTREGA_XCPL(const QString& valor) override;
    void SetENTREGA_XBAIRRO(const QString& valor) override;
    void SetENTREGA_CMUN(int valor) override { FENTREGA_CMUN = valor; }
    void SetENTREGA_XMUN(const QString& valor) override;
    void SetENTREGA_UF(const QString& valor) override;
    void SetENTREGA_CEP(int valor) override { FENTREGA_CEP = valor; }
    void SetENTREGA_FONE(const QString& valor) override;
    void SetENTREGA_EMAIL(const QString& valor) override;
    void SetENTREGA_IE(const QString& valor) override;
    void SetRETIRADA_CNPJCPF(const QString& valor) override;
    void SetRETIRADA_XNOME(const QString& valor) override;
    void SetRETIRADA_XLGR(const QString& valor) override;
    void SetRETIRADA_NRO(const QString& valor) override;
    void SetRETIRADA_XCPL(const QString& valor) override;
    void SetRETIRADA_XBAIRRO(const QString& valor) override;
    void SetRETIRADA_CMUN(int valor) override { FRETIRADA_CMUN = valor; }
    void SetRETIRADA_XMUN(const QString& valor) override;
    void SetRETIRADA_UF(const QString& valor) override;
    void SetRETIRADA_CEP(int valor) override { FRETIRADA_CEP = valor; }
    void SetRETIRADA_FONE(const QString& valor) override;
    void SetRETIRADA_EMAIL(const QString& valor) override;
    void SetRETIRADA_IE(const QString& valor) override;
    void SetMODFRETE(int16_t valor) override { FMODFRETE = valor; }
    void SetTRANSP_CNPJCPF(const QString& valor) override;
    void SetTRANSP_IE(const QString& valor) override;
    void SetTRANSP_XNOME(const QString& valor) override;
    void SetTRANSP_XENDER(const QString& valor) override;
    void SetTRANSP_XMUN(const QString& valor) override;
    void SetTRANSP_UF(const QString& valor) override;
    void SetVEIC_PLACA(const QString& valor) override;
    void SetVEIC_UF(const QString& valor) override;
    void SetVEIC_RNTC(const QString& valor) override;
    void SetFAT_NFAT(const QString& valor) override;
    void SetFAT_VORIG(Currency valor) override { FFAT_VORIG = valor; }
    void SetFAT_VDESC(Currency valor) override { FFAT_VDESC = valor; }
    void SetFAT_VLIQ(Currency valor) override { FFAT_VLIQ = valor; }
    void SetINFADFISCO(const QString& valor) override;
    void SetINFCPL(const QString& valor) override;
    void SetLEI_TRANSP_FISCAL(bool valor) override { FLEI_TRANSP_FISCAL = valor; }
    void SetVPROD(Currency valor) override { FVPROD = valor; }
    void SetVDESC(Currency valor) override { FVDESC = valor; }
    void SetVFRETE(Currency valor) override { FVFRETE = valor; }
    void SetVSEG(Currency valor) override { FVSEG = valor; }
    void SetVOUTRO(Currency valor) override { FVOUTRO = valor; }
    void SetVIPI(Currency valor) override { FVIPI = valor; }
    void SetVNF(Currency valor) override { FVNF = valor; }
    void SetSITUACAO(int16_t valor) override { FSITUACAO = valor; }
    void SetCHAVE(const QString& valor) override;
    void SetCSTAT(int valor) override { FCSTAT = valor; }
    void SetXMOTIVO(const QString& valor) override;
    void SetNPROT(const QString& valor) override;
    void SetDATA_AUTORIZACAO(const QDateTime& valor) override { FDATA_AUTORIZACAO = valor; }
    // Must remain a plain assignment. XML is case-sensitive and a note's XML is digitally signed,
    // so upper-casing, filtering or cutting it as the other text setters do would spoil the
    // document and invalidate its signature.
    void SetXML(const QString& valor) override { FXML = valor; }
    void SetXML_CANCELADO(const QString& valor) override { FXML_CANCELADO = valor; }

private:
    // Starts at 0, and the emission code that uses these notes treats an id of 0 or less as no
    // note. SetID has to run before the object can stand for a saved row.
    int FID = 0;
    int FID_VENDA = 0;
    int FID_CLIENTE = 0;
    // A new note is an NFC-e until told otherwise; code preparing an NF-e has to set 55
    // explicitly.
    int16_t FMODELO = 65;
    QString FSERIE;
    int FNNF = 0;
    QString FNATOP;
    // From here to FTPEMIS the defaults describe an ordinary counter sale in the NF-e codes:
    // outgoing, within the state, normal purpose, final consumer, in person, normal emission.
    // Other notes must override what differs: an incoming one needs TPNF 0, and a sale to another
    // state needs IDDEST 2. Setting the model to 55 changes none of these.
    int16_t FTPNF = 1;
    int16_t FIDDEST = 1;
    int16_t FFINNFE = 1;
    int16_t FINDFINAL = 1;
    int16_t FINDPRES = 1;
    int16_t FTPEMIS = 1;
    // Zero is outside the layout's codes for the environment (1 production, 2 homologation) and
    // for the tax regime below, so both start as not chosen. They have to be filled before the
    // note is sent; a default of 1 here would quietly mean production.
    int16_t FTPAMB = 0;
    int16_t FCRT = 0;
    // Default-constructed dates and times are invalid, which stands for empty. Midnight is
    // different: QTime(0, 0) is a valid time, so test the hour with isValid() and do not compare
    // it with 00:00.
    QDate FDATA_EMISSAO;
    QTime FHORA_EMISSAO;
    QDate FDATA_SAI_ENT;
    QTime FHORA_SAI_ENT;
    QString FDEST_CNPJCPF;
    QString FDEST_IE;
    // Not chosen yet: the layout's codes are 1, 2 and 9. Filling FDEST_IE does not set it, so the
    // caller has to keep the pair in agreement.
    int16_t FDEST_INDIEDEST = 0;
    QString FDEST_XNOME;
    QString FDEST_XLGR;
    QString FDEST_NRO;
    QString FDEST_XCPL;
    QString FDEST_XBAIRRO;
    int FDEST_CMUN = 0;
    QString FDEST_XMUN;
    QString FDEST_UF;
    int FDEST_CEP = 0;
    QString FDEST_FONE;
    QString FDEST_EMAIL;
    QString FENTREGA_CNPJCPF;
    QString FENTREGA_XNOME;
    QString FENTREGA_XLGR;
    QString FENTREGA_NRO;
    QString FENTREGA_XCPL;
    QString FENTREGA_XBAIRRO;
    int FENTREGA_CMUN = 0;
    QString FENTREGA_XMUN;
    QString FENTREGA_UF;
    int FENTREGA_CEP = 0;
    QString FENTREGA_FONE;
    QString FENTREGA_EMAIL;
    QString FENTREGA_IE;
    QString FRETIRADA_CNPJCPF;
    QString FRETIRADA_XNOME;
    QString FRETIRADA_XLGR;
    QString FRETIRADA_NRO;
    QString FRETIRADA_XCPL;
    QString FRETIRADA_XBAIRRO;
    int FRETIRADA_CMUN = 0;
    QString FRETIRADA_XMUN;
    QString FRETIRADA_UF;
    int FRETIRADA_CEP = 0;
    QString FRETIRADA_FONE;
    QString FRETIRADA_EMAIL;
    QString FRETIRADA_IE;
    // Code 9 means no transport in the NF-e layout. Zero would be wrong as a neutral start,
    // because 0 is a real mode there (freight on the sender's account).
    int16_t FMODFRETE = 9;
    QString FTRANSP_CNPJCPF;
    QString FTRANSP_IE;
    QString FTRANSP_XNOME;
    QString FTRANSP_XENDER;
    QString FTRANSP_XMUN;
    QString FTRANSP_UF;
    QString FVEIC_PLACA;
    QString FVEIC_UF;
    QString FVEIC_RNTC;
    QString FFAT_NFAT;
    // The Currency members have no initialiser here, so a new note's amounts are whatever
    // Currency's default constructor gives. Using that type instead of a double keeps the choice
    // of monetary representation in one place.
    Currency FFAT_VORIG;
    Currency FFAT_VDESC;
    Currency FFAT_VLIQ;
    QString FINFADFISCO;
    QString FINFCPL;
    // The one flag of the class, and it starts on: code that builds a note and says nothing about
    // it gets true, so turning it off takes an explicit call.
    bool FLEI_TRANSP_FISCAL = true;
    Currency FVPROD;
    Currency FVDESC;
    Currency FVFRETE;
    Currency FVSEG;
    Currency FVOUTRO;
    Currency FVIPI;
    Currency FVNF;
    // This and the fields below hold the fiscal outcome. They start at zero, empty or invalid, so
    // a new note carries no key, answer, protocol or XML. When reusing an object for another note,
    // reset them one by one or, more simply, call NovoNF again.
    int16_t FSITUACAO = 0;
    QString FCHAVE;
    int FCSTAT = 0;
    QString FXMOTIVO;
    QString FNPROT;
    QDateTime FDATA_AUTORIZACAO;
    QString FXML;
    QString FXML_CANCELADO;
};

// Callers get the interface and need not name TNF. The result is shared: copying the pointer does
// not copy the note, so a change made through one holder is seen by the others, and the note lives
// until the last holder lets go.
std::shared_ptr<INF> NovoNF();
