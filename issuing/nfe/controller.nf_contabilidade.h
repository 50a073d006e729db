#pragma once
// Envio dos XMLs do mês para a contabilidade: o manual (da lista de notas), o
// automático (na abertura do programa, o mês anterior) e o pacote que os dois
// montam (XMLs, relatório .csv, zip, e-mail ou pasta, registro do envio e o
// aviso ao serviço do fornecedor).
#include <QDate>
#include <QString>
#include <exception>
#include <functional>

bool EnviaContabilidadeNF(int modelo, const QDate& inicio, const QDate& fim);
void VerificaContabilidadeNF();
// Monta e entrega o pacote do mês (periodo = o primeiro dia) e registra o envio.
bool MontaPacoteContabilidade(int modelo, bool automatico, QString& mensagem, const QDate& periodo);
// Conta ao serviço do fornecedor que o mês do modelo foi entregue; false em
// qualquer falha.
bool RegistraRelatorioContabilidade(int modelo, bool emitido);
// Texto da falha (o motivo) de um pacote automático que não saiu por erro do
// banco ou do disco; também o do CT-e.
QString FalhaNoPacoteAutomatico(const QDate& mes, int modelo, const std::exception& erro);
// Refaz os avisos ao serviço que ainda não saíram (engole os erros).
void ReenviaAvisosContabilidade();

// Limite do anexo do e-mail (25 MiB).
constexpr qint64 LimiteAnexoContabilidade = 26214400;

// Troca o aviso ao serviço (os testes não vão à rede). Vazio: o de verdade.
void DefineAvisoRelatorioXml(std::function<bool(int modelo, const QString& documento, bool emitido)> aviso);
