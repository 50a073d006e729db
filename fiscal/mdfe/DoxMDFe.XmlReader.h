#pragma once
// Leitor do XML do MDF-e (leiautes 1.00 e 3.00): um elemento MDFe puro ou um
// manifesto processado (mdfeProc/MDFeProc) com o protocolo de autorização.
//
// Um grupo ausente não é lido (os campos ficam como estavam); dentro de um
// grupo lido, todo campo é atribuído (elemento ausente = vazio, 0 ou data
// nula); toda lista é esvaziada antes de receber os elementos. Falhas
// levantam EDoxXmlException com a mensagem em português.
#include "fiscal/engine/DoxXmlReader.h"
#include "fiscal/mdfe/DoxMDFe.Classes.h"

namespace mdfe {

class TMDFeXmlReader : public TDoxXmlReader {
public:
    // O modelo não é do leitor (pode ser nullptr: LerXml então falha).
    explicit TMDFeXmlReader(TMDFe* mdfe);
    ~TMDFeXmlReader() override;

    TMDFe* MDFe;

    // Lê Arquivo em MDFe; verdadeiro quando termina.
    bool LerXml() override;

private:
    static const TDoxXmlNode* Filho(const TDoxXmlNode* node, const QString& nome);
    QString Texto(const TDoxXmlNode* node, const QString& nome) const;
    int Inteiro(const TDoxXmlNode* node, const QString& nome) const;
    // Só dígitos ASCII que cabem num int (vazio: 0); outro texto levanta
    // EDoxXmlException com o nome do campo.
    int InteiroEstrito(const TDoxXmlNode* node, const QString& nome) const;
    double Decimal(const TDoxXmlNode* node, const QString& nome) const;
    Currency Moeda(const TDoxXmlNode* node, const QString& nome) const;
    QDate Data(const TDoxXmlNode* node, const QString& nome) const;
    QDateTime DataHora(const TDoxXmlNode* node, const QString& nome) const;

    void LerProtocolo(const TDoxXmlNode* infProt);
    void LerInfMDFe(const TDoxXmlNode* inf);
    void LerIde(const TDoxXmlNode* ide);
    void LerEmit(const TDoxXmlNode* emit);
    void LerRodo(const TDoxXmlNode* rodo);
    void LerInfANTT(const TDoxXmlNode* antt);
    void LerInfPag(const TDoxXmlNode* no, TinfPagCollectionItem& pag);
    void LerVeiculo(const TDoxXmlNode* no, TveicTracao& v);
    void LerProp(const TDoxXmlNode* no, Tprop& prop);
    void LerAereo(const TDoxXmlNode* no);
    void LerAquav(const TDoxXmlNode* no);
    void LerFerrov(const TDoxXmlNode* no);
    void LerInfDoc(const TDoxXmlNode* no);
    void LerInfUnidTransp(const TDoxXmlNode* pai, TinfUnidTranspCTeCollection& lista);
    void LerPeri(const TDoxXmlNode* pai, TPeriCTeCollection& lista);
    void LerLacres(const TDoxXmlNode* pai, const QString& nome, TlacresCollection& lista);
    void LerSeg(const TDoxXmlNode* inf);
    void LerProdPred(const TDoxXmlNode* no);
    void LerTot(const TDoxXmlNode* no);
};

} // namespace mdfe
