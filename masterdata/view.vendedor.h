/*
 * Adapts TCadastroSimplesView to sellers: the overrides supply the data access and the wording,
 * and the base keeps the text box that EditNome merely points to. The added check box is locked
 * through HabilitaExtras whenever the screen is not in navigation.
 */
#pragma once
// Tela 17, Vendedores: lista, cria, renomeia, desativa e reativa os vendedores.
#include "masterdata/view.cadastro_simples.h"

class QCheckBox;

class TVendedorView : public TCadastroSimplesView {
    Q_OBJECT
public:
    explicit TVendedorView(QWidget* dono = nullptr);

    QLineEdit* EditNome = nullptr; // a caixa de texto da base
    QCheckBox* CheckBoxAtivos = nullptr;

public slots:
    void btnExcluirClick();
    void EditNomeExit() { EditTextoExit(); }
    void CheckBoxAtivosChange();

protected:
    void LeDados(QStandardItemModel& dados) override;
    bool Grava(int modo, int& id, const QString& texto) override;
    bool Existe(int modo, int id, const QString& texto) override;
    QString TituloTexto() const override { return QStringLiteral("Nome"); }
    QString AvisoTextoVazio() const override { return QStringLiteral("Informe o nome do vendedor!"); }
    void HabilitaExtras(bool navegando) override;
};
