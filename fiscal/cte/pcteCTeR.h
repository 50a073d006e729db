#pragma once
// Leitor do XML da família do CT-e: CT-e, CT-e OS, GTV-e e CT-e simplificado,
// sozinhos ou dentro do documento processado (cteProc, cteOSProc, GTVeProc,
// cteSimpProc). O tipo do documento vem de ide (tpCTe e mod), nunca do nome
// da raiz. Não zera o modelo antes de ler: grupo ausente deixa o que havia.
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/engine/DoxXmlReader.h"

namespace cte {

class TCTeXmlReader : public TDoxXmlReader {
public:
    explicit TCTeXmlReader(TCTe* cte) : CTe(cte) {}

    TCTe* CTe;

    // Lê Arquivo no modelo; devolve true ou lança a falha (o modelo fica com
    // o que foi lido até ali).
    bool LerXml() override;

private:
    void LerIde(const TDoxXmlNode* ide);
    void LerCompl(const TDoxXmlNode* n);
    void LerEmit(const TDoxXmlNode* n);
    void LerToma(const TDoxXmlNode* toma);
    void LerVPrest(const TDoxXmlNode* vPrest);
    void LerImp(const TDoxXmlNode* imp);
    void LerIBSCBS(const TDoxXmlNode* ibscbs);
    void LerInfCTeNorm(const TDoxXmlNode* norm);
    void LerInfDoc(const TDoxXmlNode* infDoc);
    void LerDocAnt(const TDoxXmlNode* docAnt);
    void LerModal(const TDoxXmlNode* infModal, TRodo& rodo, TAereo& aereo, TAquav& aquav, bool outros);
    void LerDetGTV(const TDoxXmlNode* det);
    void LerDet(const TDoxXmlNode* infCte);
    void LerPgtoVinc(const TDoxXmlNode* pgtoVinc);
    void LerTrailer(const TDoxXmlNode* infCte, bool comAnulacao);
    void LerProtocolo(const TDoxXmlNode* prot);
};

} // namespace cte
