#pragma once
// Eventos de uma NF (tela 33): cancelamento, cartas de correção e
// inutilização que a SEFAZ registrou, com o detalhe do selecionado (a
// justificativa ou correção e a resposta), a impressão do documento do evento
// e a exportação do XML e do PDF. Fechar volta à lista de notas do modelo,
// na nota. A tela é a comum de eventos; aqui ficam a NF, as cores dos
// eventos e a volta.
#include "issuing/documento/view.doc_eventos.h"

// Cores de uma linha de evento pelo tipo (fundo inválido: as da grade).
using TCoresEventoNF = VendasTela::TCoresLinha;
TCoresEventoNF CoresEventoNF(int tipo);

class TNFEventosView : public TDocEventosView {
    Q_OBJECT
public:
    explicit TNFEventosView(QWidget* dono = nullptr);
    ~TNFEventosView() override;

    int Modelo() const { return FModelo; }

protected:
    bool LeDocumento() override;
    void LeEventos(QStandardItemModel& dados) override;
    VendasTela::TCoresLinha CoresDoTipo(int tipo) const override { return CoresEventoNF(tipo); }
    void ImprimeEvento(int idEvento, int tipo) override;
    void ExportaEvento(int idEvento, int tipo) override;
    void VoltaParaLista() override;

private:
    int FModelo = 0;
};
