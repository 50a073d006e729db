#pragma once
// Base do componente de impressão do DACTE: o componente do CT-e e a lista
// de conhecimentos imprimem por aqui sem conhecer o desenho. As operações de
// impressão falham nesta classe (a mensagem é o nome da operação); a
// impressão concreta as substitui. A ligação com o TDoxCTe vale nos dois
// sentidos e se desfaz quando um dos dois é destruído.
#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxDFeReport.h"

#include <QString>

class QIODevice;

namespace cte {

class TCTe;
class TDoxCTe;

class TDoxCTeDACTEClass : public TDoxDFeReport {
public:
    TDoxCTeDACTEClass();
    ~TDoxCTeDACTEClass() override;

    TDoxCTe* DoxCTE() const { return m_DoxCTE; }
    // Liga (ou desliga, com nulo) o componente do CT-e, nos dois sentidos.
    void SetDoxCTE(TDoxCTe* componente);
    // O componente ligado foi destruído.
    void DoxCTERemovido(TDoxCTe* componente);

    bool ImprimirHoraSaida = false;
    QString ImprimirHoraSaida_Hora;
    TDoxTipoImpressao TipoDACTE = TDoxTipoImpressao::tiSemGeracao;
    TpcnTamanhoPapel TamanhoPapel = TpcnTamanhoPapel::tpA4;
    QString Protocolo;
    bool Cancelada = false;
    bool ExibeResumoCanhoto = false;
    bool EPECEnviado = false;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    bool ImprimeDescPorc = false;

    // "|" sem componente ligado; senão a quebra de linha dos web services.
    QString QuebradeLinha() const;
    // A pasta estendida pelas regras de pasta dos CT-e do componente ligado
    // (data, literal e emitente do primeiro conhecimento carregado).
    QString FormatarPathPDF(const QString& pasta) override;

    // Sem documento: todos os carregados no componente ligado.
    virtual void ImprimirDACTE(TCTe* cte = nullptr);
    virtual void ImprimirDACTEPDF(TCTe* cte = nullptr);
    virtual void ImprimirDACTEPDF(QIODevice* stream, TCTe* cte = nullptr);
    virtual void ImprimirEVENTO(TCTe* cte = nullptr);
    virtual void ImprimirEVENTOPDF(TCTe* cte = nullptr);
    virtual void ImprimirEVENTOPDF(QIODevice* stream, TCTe* cte = nullptr);
    virtual void ImprimirINUTILIZACAO(TCTe* cte = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(TCTe* cte = nullptr);

private:
    friend class TDoxCTe;
    TDoxCTe* m_DoxCTE = nullptr;
};

} // namespace cte
