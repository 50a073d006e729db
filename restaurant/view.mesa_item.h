#pragma once
// Itens da mesa (tela 49): os itens abertos de uma mesa, com inclusão por
// código, etiqueta de balança, busca ou pizza, mudanças, marcas, comanda e
// faturamento dos marcados no carrinho do caixa.
#include "restaurant/view.itens_base.h"
#include "data/QuorConfigPapel.h"

class TMesaItemView : public TItensBaseView {
    Q_OBJECT
public:
    explicit TMesaItemView(QWidget* dono = nullptr);

    int GetID() override { return FMesa; }
    void SetID(int id) override { FMesa = id; }
    int GetModo() override { return 0; }
    void SetModo(int) override {}
    void Iniciar() override;

    Q_INVOKABLE void AbrePizza();
    Q_INVOKABLE void btnFecharClick();

protected:
    QString NomeClasse() const override { return QStringLiteral("TMesaItemView"); }
    TTipoItemRestaurante TipoItens() const override { return TTipoItemRestaurante::Mesa; }
    QString TabelaAuditoria() const override { return QStringLiteral("MESA_ITENS"); }
    QString Origem() const override;
    QString PerguntaExcluir(const QString& descr) const override;
    QString AvisoCaixaFechado(int pdv) const override;
    QString AvisoVendaEmAndamento() const override;
    QString TituloFaturar() const override { return QStringLiteral("Faturar mesa"); }
    QString PerguntaFaturar(int qtd, const QString& total) const override;
    QString AvisoFaturamentoParou(int item, int faturados) const override;
    QString AuditoriaFaturamento(int faturados, int pdv) const override;
    void ImprimeItens() override;
    void MostraTitulo() override;

private:
    int FMesa = 0;

    // Configurações que a tela lê (restaurante); encobre o Config global.
    TConfigPapeis<IConfigRestaurante> Config;
};
