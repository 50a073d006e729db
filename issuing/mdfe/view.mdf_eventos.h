#pragma once
// Eventos de um MDF-e (tela 46): o cancelamento e o encerramento que a SEFAZ
// registrou, com o protocolo e a resposta, o detalhe do selecionado (a
// justificativa ou os dados do encerramento e o motivo), a impressão do
// documento do evento e a exportação. Fechar volta à lista, no manifesto.
// A tela é a comum de eventos; aqui ficam o manifesto, as cores dos eventos
// e a volta.
#include "issuing/documento/view.doc_eventos.h"

// Cores de uma linha de evento pelo tipo (fundo inválido: as da grade).
using TCoresEventoMDF = VendasTela::TCoresLinha;
TCoresEventoMDF CoresEventoMDF(int tipo);

class TMDFEventosView : public TDocEventosView {
    Q_OBJECT
public:
    explicit TMDFEventosView(QWidget* dono = nullptr);
    ~TMDFEventosView() override;

protected:
    bool LeDocumento() override;
    void LeEventos(QStandardItemModel& dados) override;
    VendasTela::TCoresLinha CoresDoTipo(int tipo) const override { return CoresEventoMDF(tipo); }
    void ImprimeEvento(int idEvento, int tipo) override;
    void ExportaEvento(int idEvento, int tipo) override;
    void VoltaParaLista() override;
};
