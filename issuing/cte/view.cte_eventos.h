#pragma once
// Eventos de um CT-e ou CT-e OS (tela 34): cancelamento e cartas de correção
// que a SEFAZ registrou, com o detalhe do selecionado (a justificativa ou
// correção e a resposta), a impressão do documento do evento e a exportação.
// Fechar volta à lista do modelo do CT-e, no CT-e. A tela é a comum de
// eventos; aqui ficam o CT-e, as cores dos eventos e a volta.
#include "issuing/documento/view.doc_eventos.h"

// Cores de uma linha de evento pelo tipo (fundo inválido: as da grade).
using TCoresEventoCT = VendasTela::TCoresLinha;
TCoresEventoCT CoresEventoCT(int tipo);

class TCTEventosView : public TDocEventosView {
    Q_OBJECT
public:
    explicit TCTEventosView(QWidget* dono = nullptr);
    ~TCTEventosView() override;

    int GetModelo() const { return Modelo; }

protected:
    bool LeDocumento() override;
    void LeEventos(QStandardItemModel& dados) override;
    VendasTela::TCoresLinha CoresDoTipo(int tipo) const override { return CoresEventoCT(tipo); }
    void ImprimeEvento(int idEvento, int tipo) override;
    void ExportaEvento(int idEvento, int tipo) override;
    void VoltaParaLista() override;

private:
    int Modelo = 0;
};
