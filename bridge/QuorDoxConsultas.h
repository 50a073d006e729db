#pragma once
// Consultas públicas da ponte (empresa pelo CNPJ, endereço pelo CEP ou pelo
// logradouro): endereços dos serviços e a GET HTTPS que elas usam.
#include <QByteArray>
#include <QString>

// Endereços base dos serviços de consulta (configuráveis no CONFIG:
// "URL_CONSULTA_CNPJ", "URL_CONSULTA_CEP", "URL_RECEITA_CNPJ"; sem valor, os
// serviços públicos de sempre).
QString URLConsultaCNPJ();
QString URLConsultaCEP();
QString URLPaginaReceitaCNPJ();

// AC a mais em que as consultas confiam (arquivo PEM; vazio: só as do sistema).
void DefineCAConsultas(const QString& arquivoPEM);

// GET só por HTTPS, servidor conferido, redirecionamentos permitidos (também
// só HTTPS), 30 s. false com o motivo em erro (falha de rede ou HTTP >= 400).
bool HttpsGet(const QString& url, QByteArray& corpo, QString& erro);

// Registra as consultas da ponte para os cadastros de clientes e fornecedores.
void RegistraConsultasCadastro();
